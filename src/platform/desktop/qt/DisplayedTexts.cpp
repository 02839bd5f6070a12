/*
 * Looks up texts by their English wording when they are displayed. QCoreApplication::translate
 * returns the source text when the catalogue has no entry, so unknown texts come out unchanged.
 * Two cases differ from the plain lookup: the version line, whose number varies, and the label
 * beside an application's switch, which is not looked up at all.
 */
#include "platform/desktop/qt/DisplayedTexts.h"

#include <QCoreApplication>
#include <string_view>

namespace wl::desktop::qt {

namespace {

// The contexts of the catalogue (translations/wickerlane_*.ts).
constexpr const char* kMenuContext = "StatusMenu";
// Has to equal the context named in the list below, because a lookup goes by context and text
// together.
constexpr const char* kNoticeContext = "Notice";

// The texts the core puts into the menu and the notices, listed for the translation tools; they
// are looked up by their English text.
[[maybe_unused]] constexpr const char* kCoreTexts[] = {
    QT_TRANSLATE_NOOP("StatusMenu", "⚠ You MUST Enable Accessibility Permissions here"),
    QT_TRANSLATE_NOOP("StatusMenu", "⚠ Update required, download here"),
    QT_TRANSLATE_NOOP("StatusMenu", "Update available, download here"),
    QT_TRANSLATE_NOOP("StatusMenu", "Enable App"),
    QT_TRANSLATE_NOOP("StatusMenu", "Blacklisted Apps"),
    QT_TRANSLATE_NOOP("StatusMenu", "Quit"),
    QT_TRANSLATE_NOOP("Notice", "Update Required"),
    QT_TRANSLATE_NOOP("Notice", "Update Available"),
    QT_TRANSLATE_NOOP("Notice", "Please update the app to continue using it."),
    QT_TRANSLATE_NOOP("Notice", "Download the new version"),
};

constexpr std::string_view kVersionPrefix = "Version ";
// Has to equal the action name of the applications' switches; otherwise their rows are not
// recognised and the names beside them are looked up.
constexpr const char* kApplicationSwitchAction = "toggleApp:";

QString translated(const char* context, const std::string& text) {
    return QCoreApplication::translate(context, text.c_str());
}

// Looks at the row's direct subviews only. The cast gives null for a view that is not a switch,
// and a switch with another action does not count.
bool holdsApplicationSwitch(const platform::ui::View& row) {
    for (const auto& view : row.subviews()) {
        const auto* control = dynamic_cast<const platform::ui::Switch*>(view.get());
        if (control != nullptr && control->actionName == kApplicationSwitchAction) {
            return true;
        }
    }
    return false;
}

}  // namespace

QString displayedMenuTitle(const std::string& title) {
    // Cutting out the number lets one catalogue entry serve each version: "Version 1.2.0" loses
    // its first 8 characters, and "1.2.0" takes the place of %1.
    if (title.starts_with(kVersionPrefix)) {
        const std::string version = title.substr(kVersionPrefix.size());
        //: The version line of the menu; %1 is the version number, such as 1.2.0.
        return QCoreApplication::translate("StatusMenu", "Version %1")
            .arg(QString::fromStdString(version));
    }
    return translated(kMenuContext, title);
}

QString displayedLabelText(const platform::ui::Label& label, const platform::ui::View* row) {
    // Without this an application named "Quit" would appear under the translated word. A label
    // with no row is looked up like the rest.
    if (row != nullptr && holdsApplicationSwitch(*row)) {
        return QString::fromStdString(label.text);
    }
    return translated(kMenuContext, label.text);
}

QString displayedAlertText(const std::string& text) {
    return translated(kNoticeContext, text);
}

}  // namespace wl::desktop::qt
