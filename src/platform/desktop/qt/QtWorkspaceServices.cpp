#include "platform/desktop/qt/QtWorkspaceServices.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QIcon>
#include <QStyle>
#include <QUrl>
#include <memory>
#include <utility>

#include "platform/desktop/qt/DeferredIconEngine.h"
#include "platform/desktop/qt/QtImage.h"

namespace wl::desktop::qt {

namespace {

constexpr std::string_view kBundleSuffix = ".app";
// The size an application icon is reported with until the caller sets its own.
constexpr platform::Size kIconSize{32, 32};

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Desktop entries should name theme icons without an extension, but many do add one.
QIcon themeIcon(const QString& key) {
    QIcon icon = QIcon::fromTheme(key);
    if (icon.isNull()) {
        for (const QString& extension :
             {QStringLiteral(".png"), QStringLiteral(".svg"), QStringLiteral(".xpm")}) {
            if (key.endsWith(extension)) {
                icon = QIcon::fromTheme(key.chopped(extension.size()));
                break;
            }
        }
    }
    return icon;
}

QIcon findIconForKey(const std::string& key) {
    const QString text = toQString(key);
    if (QFileInfo(text).isAbsolute()) {
        return QFileInfo(text).isFile() ? QIcon(text) : QIcon();
    }
    return themeIcon(text);
}

QIcon findGenericProgramIcon() {
    QIcon icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (icon.isNull()) {
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    }
    return icon;
}

}  // namespace

QtWorkspaceServices::QtWorkspaceServices(IconKeyLookup iconKeyLookup,
                                         std::string applicationsFolder)
    : iconKeyLookup_(std::move(iconKeyLookup)),
      applicationsFolder_(std::move(applicationsFolder)) {}

QIcon QtWorkspaceServices::genericProgramIcon() const {
    // Looked up once: the style's icon is read from image files at every lookup, and a menu build
    // may need it for hundreds of entries.
    if (!*genericIcon_) {
        *genericIcon_ = findGenericProgramIcon();
    }
    return **genericIcon_;
}

QIcon QtWorkspaceServices::iconForKey(const std::string& key) const {
    if (QIcon::themeName() != iconsTheme_) {
        iconsTheme_ = QIcon::themeName();
        iconsByKey_.clear();
    }
    if (const auto known = iconsByKey_.find(key);
        known != iconsByKey_.end() && !*known->second.missing) {
        return known->second.icon;
    }
    // Found when first drawn. One not found then may be installed later: the next build asks again.
    auto missing = std::make_shared<bool>(false);
    QIcon icon(new DeferredIconEngine([key, missing, generic = genericIcon_] {
        QIcon found = findIconForKey(key);
        if (!found.isNull()) {
            return found;
        }
        *missing = true;
        if (!*generic) {
            *generic = findGenericProgramIcon();
        }
        return **generic;
    }));
    iconsByKey_.insert_or_assign(key, KnownIcon{icon, std::move(missing)});
    return icon;
}

std::string QtWorkspaceServices::applicationNameForPath(std::string_view path) const {
    // Inside the folder the rest of the path is the entry, even when a name holds a slash.
    std::string_view entry = path;
    const std::string prefix = applicationsFolder_ + "/";
    if (!applicationsFolder_.empty() && path.starts_with(prefix)) {
        entry.remove_prefix(prefix.size());
    } else if (const auto slash = path.rfind('/'); slash != std::string_view::npos) {
        entry.remove_prefix(slash + 1);
    }
    if (entry.ends_with(kBundleSuffix)) {
        entry.remove_suffix(kBundleSuffix.size());
    }
    return std::string(entry);
}

platform::ImageRef QtWorkspaceServices::iconForFile(const std::string& path) const {
    if (iconKeyLookup_) {
        if (const auto key = iconKeyLookup_(applicationNameForPath(path)); key && !key->empty()) {
            // Not asked whether it is null: that would look the icon up now, at every row of a
            // build, where the lookup is meant to wait until the row is drawn. One that is not
            // found draws the generic icon then.
            return std::make_shared<QtImage>(iconForKey(*key), path, kIconSize);
        }
    }
    return std::make_shared<QtImage>(genericProgramIcon(), path, kIconSize);
}

bool QtWorkspaceServices::openURL(const std::string& url) const {
    const QUrl parsed(toQString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty()) {
        return false;
    }
    return QDesktopServices::openUrl(parsed);
}

}  // namespace wl::desktop::qt
