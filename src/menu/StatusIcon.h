#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/Images.h"
#include "platform/RunLoop.h"
#include "platform/StatusBar.h"

namespace wl::menu {

// The status item's image: on, off, or the exclusion image for an excluded application. Every
// change is queued on the main queue and shows the state at the time it runs. Reads the state it
// shows and never writes it.
class StatusIcon {
public:
    struct Images {
        const platform::ImageRef& enable;
        const platform::ImageRef& disable;
        const platform::ImageRef& blacklist;
    };

    StatusIcon(const std::shared_ptr<platform::StatusItem>& statusItem, const bool& isEnabled,
               const std::set<std::string>& blacklistedApps, Images images,
               platform::RunLoop& runLoop);

    // The exclusion image when closing is on and `name` is excluded, else the on/off image.
    void updateIcon(const std::string& name);
    // The on or off image.
    void updateStatusItemIcon();

private:
    platform::StatusButton* button() const;

    const std::shared_ptr<platform::StatusItem>& statusItem_;
    const bool& isEnabled_;
    const std::set<std::string>& blacklistedApps_;
    Images images_;
    platform::RunLoop& runLoop_;
};

}  // namespace wl::menu
