#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace wl::desktop::qt {

// The language to show the program in: the code ("de", "fr") of the first of the user's languages
// (best first, as QLocale::uiLanguages() gives them: "de-DE", "fr", "en-GB") for which
// `isAvailable` answers true. None means English, the language the program is written in: also
// when English comes before a language that has a translation, since the user asked for English
// first.
std::optional<QString> chosenLanguage(const QStringList& uiLanguages,
                                      const std::function<bool(const QString& code)>& isAvailable);

// chosenLanguage() for the languages of the user's environment (LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG, as Qt reads them).
std::optional<QString> chosenLanguage(const std::function<bool(const QString& code)>& isAvailable);

}  // namespace wl::desktop::qt
