#include "menu/StatusIcon.h"

#include "core/Exclusions.h"

namespace wl::menu {

namespace {

constexpr platform::Size kStatusIconSize{20, 20};

// The size goes on the shared image object itself; a missing image has nothing to size.
void sizeForStatusBar(const platform::ImageRef& image) {
    if (image) {
        image->setSize(kStatusIconSize);
    }
}

}  // namespace

StatusIcon::StatusIcon(const std::shared_ptr<platform::StatusItem>& statusItem,
                       const bool& isEnabled, const std::set<std::string>& blacklistedApps,
                       Images images, platform::RunLoop& runLoop)
    : statusItem_(statusItem),
      isEnabled_(isEnabled),
      blacklistedApps_(blacklistedApps),
      images_(images),
      runLoop_(runLoop) {}

platform::StatusButton* StatusIcon::button() const {
    return statusItem_ ? statusItem_->button() : nullptr;
}

void StatusIcon::updateStatusItemIcon() {
    if (button() == nullptr) {
        return;
    }
    // The icon shows the state at the time the step runs, not when it was queued.
    runLoop_.dispatchAsync([this] {
        platform::StatusButton* target = button();
        if (target == nullptr) {
            return;
        }
        sizeForStatusBar(images_.enable);
        sizeForStatusBar(images_.disable);
        target->setImage(isEnabled_ ? images_.enable : images_.disable);
    });
}

void StatusIcon::updateIcon(const std::string& name) {
    if (button() == nullptr) {
        return;
    }
    runLoop_.dispatchAsync([this, name] {
        platform::StatusButton* target = button();
        if (target == nullptr) {
            return;
        }
        if (isEnabled_ && core::isExcluded(blacklistedApps_, name)) {
            sizeForStatusBar(images_.blacklist);
            target->setImage(images_.blacklist);
        } else {
            updateStatusItemIcon();
        }
    });
}

}  // namespace wl::menu
