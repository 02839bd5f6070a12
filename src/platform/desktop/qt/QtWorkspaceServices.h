#pragma once

#include <QIcon>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/Images.h"

namespace wl::desktop::qt {

// The icon key (a theme icon name or an absolute file path) of the installed application shown
// under this name; none when no installed application has that name or it names no icon.
using IconKeyLookup = std::function<std::optional<std::string>(std::string_view applicationName)>;

// The two workspace operations that need the widget toolkit: the icon of an installed application
// and opening a URL. The X11 workspace hands these on.
class QtWorkspaceServices {
public:
    // `applicationsFolder` is the path the catalogue lists (entries "<Name>.app" inside it).
    QtWorkspaceServices(IconKeyLookup iconKeyLookup, std::string applicationsFolder);

    // The icon for "<folder>/<Name>.app": the named application's icon from the icon theme or its
    // file, else the theme's generic program icon, else the style's generic file icon. Never null;
    // its description is `path`.
    platform::ImageRef iconForFile(const std::string& path) const;

    // Asks the desktop to open the URL in the user's handler. False when the text is not a valid
    // URL or no handler could be started.
    bool openURL(const std::string& url) const;

    // The name the catalogue entry at `path` stands for.
    std::string applicationNameForPath(std::string_view path) const;

private:
    QIcon genericProgramIcon() const;
    QIcon iconForKey(const std::string& key) const;

    IconKeyLookup iconKeyLookup_;
    std::string applicationsFolder_;
    // Shared with the icons that fall back to it when what they name is not found.
    std::shared_ptr<std::optional<QIcon>> genericIcon_ = std::make_shared<std::optional<QIcon>>();
    // Icons by key, for the theme they are found in: a theme lookup searches the theme's folders,
    // and every menu build asks for every installed application's icon. Keeping the one QIcon also
    // keeps the pictures it drew and lets the menu tell that a row's icon is unchanged.
    struct KnownIcon {
        QIcon icon;
        std::shared_ptr<bool> missing;  // looked for and not found: ask again next time
    };
    mutable std::unordered_map<std::string, KnownIcon> iconsByKey_;
    mutable QString iconsTheme_;
};

}  // namespace wl::desktop::qt
