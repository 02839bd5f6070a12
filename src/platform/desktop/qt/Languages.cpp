/*
 * Walks the user's languages in order until one decides: English ends the search with none,
 * another language only when `isAvailable` accepts its code.
 */
#include "platform/desktop/qt/Languages.h"

#include <QLocale>

namespace wl::desktop::qt {

std::optional<QString> chosenLanguage(const QStringList& uiLanguages,
                                      const std::function<bool(const QString& code)>& isAvailable) {
    for (const QString& tag : uiLanguages) {
        const QLocale::Language language = QLocale(tag).language();
        if (language == QLocale::English) {
            return std::nullopt;
        }
        // "C" and unknown tags name no language; they say nothing about the user's choice.
        if (language == QLocale::AnyLanguage || language == QLocale::C) {
            continue;
        }
        // The region is dropped, so "de-DE" and "de-AT" both ask for "de".
        const QString code = QLocale::languageToCode(language);
        if (isAvailable(code)) {
            return code;
        }
    }
    return std::nullopt;
}

// Reads the system's languages anew on each call.
std::optional<QString> chosenLanguage(const std::function<bool(const QString& code)>& isAvailable) {
    return chosenLanguage(QLocale::system().uiLanguages(), isAvailable);
}

}  // namespace wl::desktop::qt
