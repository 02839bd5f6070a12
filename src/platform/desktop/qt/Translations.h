#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>
#include <optional>

namespace wl::desktop::qt {

// The program's translations for the user's language, installed into the application object for
// as long as this object lives. The program's own catalogue comes from
// <data directory>/translations/wickerlane_<code>.qm; Qt's own (the names of keys in shortcuts)
// from Qt's translations folder when the system has it. Log lines are never translated.
class Translations {
public:
    // For the user's languages. Needs the application object (QCoreApplication or a subclass).
    Translations();
    // For the given languages, best first ("de-DE", "fr").
    explicit Translations(const QStringList& uiLanguages);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // The language in use; none for English (the program's own language) or when nothing could be
    // loaded.
    const std::optional<QString>& language() const { return language_; }

private:
    std::optional<QString> language_;
    QTranslator program_;
    QTranslator toolkit_;
    bool programInstalled_ = false;
    bool toolkitInstalled_ = false;
};

}  // namespace wl::desktop::qt
