/*
 * Picks one language that has a catalogue on disk and installs up to two translators, the
 * program's and then Qt's. The order matters: without the program's catalogue nothing is
 * installed, and language() reports none.
 */
#include "platform/desktop/qt/Translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>

#include "platform/desktop/qt/DataDirectory.h"
#include "platform/desktop/qt/Languages.h"

namespace wl::desktop::qt {

namespace {

QString catalogueFolder() {
    return QString::fromStdString((dataDirectory() / "translations").string());
}

QString catalogueFile(const QString& code) {
    return catalogueFolder() + QStringLiteral("/wickerlane_") + code + QStringLiteral(".qm");
}

}  // namespace

Translations::Translations() : Translations(QLocale::system().uiLanguages()) {}

Translations::Translations(const QStringList& uiLanguages) {
    language_ = chosenLanguage(
        uiLanguages, [](const QString& code) { return QFileInfo(catalogueFile(code)).isFile(); });
    if (!language_) {
        return;
    }
    if (program_.load(catalogueFile(*language_))) {
        programInstalled_ = QCoreApplication::installTranslator(&program_);
    }
    // A file that exists may still fail to load; clearing the language keeps language() from
    // naming one that is not in use, and returning here keeps Qt's own texts from being translated
    // alone.
    if (!programInstalled_) {
        language_.reset();
        return;
    }
    // Optional: if this fails, the program's own translation stays in force.
    if (toolkit_.load(QStringLiteral("qtbase_") + *language_,
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        toolkitInstalled_ = QCoreApplication::installTranslator(&toolkit_);
    }
}

Translations::~Translations() {
    if (toolkitInstalled_) {
        QCoreApplication::removeTranslator(&toolkit_);
    }
    if (programInstalled_) {
        QCoreApplication::removeTranslator(&program_);
    }
}

}  // namespace wl::desktop::qt
