/*
 * Defines a simulated accessibility service that answers element reads from a shared world, and
 * the observers it hands out for change callbacks. Callers own the observers, while the service
 * keeps only weak pointers to them, keyed by creation order. Each observer points back at the
 * service and watches a token the service owns, so either side can be destroyed first. Trust is
 * held here too, with a change that can be scheduled to arrive after a number of queries.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/sim/SimRunLoop.h"
#include "platform/sim/SimWorld.h"

namespace wl::sim::detail {

class SimAccessibility;

class SimSource : public platform::RunLoopSource {};

class SimObserver : public platform::Observer {
public:
    struct Registration {
        // Shared ownership keeps the element alive as long as the registration; the context below
        // is a bare pointer that the registration does not own.
        std::shared_ptr<const SimElement> element;
        void* context = nullptr;
    };

    // `order` is this observer's place in the service's list, which it leaves when destroyed.
    SimObserver(Pid pid, platform::ObserverCallback callback, SimAccessibility* service,
                std::weak_ptr<int> serviceAlive, std::uint64_t order)
        : pid(pid),
          callback(callback),
          service_(service),
          serviceAlive_(std::move(serviceAlive)),
          order_(order) {}
    ~SimObserver() override;
    // A copy would carry the same order_, and its destruction would take the original's entry out
    // of the service's list.
    SimObserver(const SimObserver&) = delete;
    SimObserver& operator=(const SimObserver&) = delete;

    platform::AXError addNotification(const platform::ElementRef& element,
                                      std::string_view notification, void* context) override;
    std::shared_ptr<platform::RunLoopSource> runLoopSource() override { return source_; }

    const Pid pid;
    const platform::ObserverCallback callback;
    std::vector<Registration> registrations;

private:
    // May be followed only while serviceAlive_ has not expired; after that it points at a
    // destroyed service.
    SimAccessibility* service_;
    std::weak_ptr<int> serviceAlive_;
    const std::uint64_t order_;
    std::shared_ptr<SimSource> source_ = std::make_shared<SimSource>();
};

class SimAccessibility : public platform::Accessibility {
public:
    SimAccessibility(SimWorld& world, SimRunLoop& runLoop) : world_(world), runLoop_(runLoop) {}

    bool isProcessTrusted() override;
    bool isProcessTrustedWithOptions(platform::TrustPrompt prompt) override;
    platform::ElementRef createApplicationElement(Pid pid) override;
    platform::AXError copyAttributeValues(const platform::ElementRef& element,
                                          std::string_view attribute, std::int64_t index,
                                          std::int64_t maxCount,
                                          std::vector<platform::ElementRef>& out) override;
    platform::AXError copyAttributeValue(const platform::ElementRef& element,
                                         std::string_view attribute,
                                         platform::AttributeValue& out) override;
    platform::AXError getPid(const platform::ElementRef& element, Pid& pid) override;
    platform::AXError createObserver(Pid pid, platform::ObserverCallback callback,
                                     std::shared_ptr<platform::Observer>& out) override;

    // --- control
    void setTrusted(bool trusted);
    void setTrustedAfterQueries(bool trusted, int queries);
    int trustQueries() const { return trustQueries_; }
    int trustPrompts() const { return trustPrompts_; }
    void closeButtonValueChanged(WindowId window);
    std::size_t registeredNotificationCount() const;

    // Called by an observer as it is destroyed.
    void forgetObserver(std::uint64_t order);

    // Whether an element still stands for something on the desktop.
    bool exists(const SimElement& element) const;
    std::optional<FailureKind> failure(Pid pid, AXCall call) const {
        return world_.failure(pid, call);
    }

private:
    bool answerTrustQuery();
    platform::AXError readWindowAttribute(const SimWindow& window, std::string_view attribute,
                                          platform::AttributeValue& out) const;
    platform::AXError readButtonAttribute(const SimWindow& window, std::string_view attribute,
                                          platform::AttributeValue& out) const;
    // Returns shared pointers, so the observers in the list stay alive while the caller walks it,
    // even if a callback drops the last outside reference.
    std::vector<std::shared_ptr<SimObserver>> liveObservers() const;

    // Both are borrowed, so the world and the run loop must outlive the service.
    SimWorld& world_;
    SimRunLoop& runLoop_;
    // Its lifetime matters, not the number in it: when the service goes, the weak copies held by
    // observers expire.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    // In creation order, which is the order notifications are delivered in. Each observer leaves
    // the list as it is destroyed, so creating one never walks the others.
    std::map<std::uint64_t, std::weak_ptr<SimObserver>> observers_;
    // Must only grow: the map sorts by this key, so a smaller number would put a new observer
    // ahead of older ones in delivery.
    std::uint64_t nextObserverOrder_ = 0;
    bool trusted_ = false;
    struct PendingTrust {
        bool trusted;
        int queriesLeft;
    };
    std::optional<PendingTrust> pendingTrust_;
    int trustQueries_ = 0;
    int trustPrompts_ = 0;
};

}  // namespace wl::sim::detail
