#pragma once

#include <QIcon>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

    IconKeyLookup iconKeyLookup_;
    std::string applicationsFolder_;
    mutable std::optional<QIcon> genericIcon_;
};

}  // namespace wl::desktop::qt
