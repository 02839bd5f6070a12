#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FileListing.h"
#include "platform/desktop/xdg/InstalledApplications.h"

namespace wl::desktop::xdg {

// The installed applications presented as the applications folder the catalogue expects: one
// entry "<Name>.app" per application that should show on this desktop, Name being the one a
// running application is shown under, so that an exclusion made in the menu matches the
// application when it runs. Until the installed applications are first read the folder lists what
// is known, nothing, and then reports the change.
class DesktopEntriesFolder final : public platform::FileListing {
public:
    // `installed` must outlive this object.
    explicit DesktopEntriesFolder(InstalledApplications& installed);

    // The user's applications directory ($XDG_DATA_HOME/applications).
    std::string applicationsFolderPath() override;
    // The entries as they are now, in DesktopEntries order. None only when not one of the
    // applications directories exists.
    std::optional<std::vector<std::string>> contentsOfApplicationsFolder() override;
    // After each read of the installed applications that gives other entries than the last
    // listing.
    platform::Subscription observeChanges(std::function<void()> onChange) override;

private:
    InstalledApplications& installed_;
    std::shared_ptr<const DesktopEntries> listed_;  // what the last listing gave
};

}  // namespace wl::desktop::xdg
