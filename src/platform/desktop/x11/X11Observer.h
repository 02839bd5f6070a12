#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/desktop/x11/CloseNotifications.h"

namespace wl::desktop::x11 {

// An observer for the close buttons of one process. Its notifications are kept by the shared
// CloseNotifications; destroying the observer removes them.
class X11Observer final : public platform::Observer,
                          public std::enable_shared_from_this<X11Observer> {
public:
    X11Observer(platform::Pid pid, platform::ObserverCallback callback,
                std::weak_ptr<CloseNotifications> notifications);
    ~X11Observer() override;

    // Only "AXValueChanged" on a live close button (or window) of this observer's process.
    platform::AXError addNotification(const platform::ElementRef& element,
                                      std::string_view notification, void* context) override;
    std::shared_ptr<platform::RunLoopSource> runLoopSource() override { return source_; }

    void deliver(const platform::ElementRef& button, void* context);

private:
    platform::Pid pid_;
    platform::ObserverCallback callback_;
    std::weak_ptr<CloseNotifications> notifications_;
    std::shared_ptr<platform::RunLoopSource> source_;
    // The window instances this observer added notifications for.
    std::vector<std::uint64_t> windowInstances_;
};

}  // namespace wl::desktop::x11
