#pragma once

#include <memory>

#include "platform/Accessibility.h"
#include "platform/desktop/wayland/CloseRegistrations.h"

namespace wl::desktop::wayland {

// An observer for the close buttons of one process. Its registrations are kept by the shared
// CloseRegistrations; destroying the observer removes them.
class WaylandObserver final : public platform::Observer,
                              public std::enable_shared_from_this<WaylandObserver> {
public:
    WaylandObserver(platform::Pid pid, platform::ObserverCallback callback,
                    std::weak_ptr<CloseRegistrations> registrations);
    ~WaylandObserver() override;

    // Only "AXValueChanged" on a close button of a live window of this observer's process.
    platform::AXError addNotification(const platform::ElementRef& element,
                                      std::string_view notification, void* context) override;
    std::shared_ptr<platform::RunLoopSource> runLoopSource() override { return source_; }

    void deliver(const platform::ElementRef& button, void* context);

private:
    platform::Pid pid_;
    platform::ObserverCallback callback_;
    std::weak_ptr<CloseRegistrations> registrations_;
    std::shared_ptr<platform::RunLoopSource> source_;
};

}  // namespace wl::desktop::wayland
