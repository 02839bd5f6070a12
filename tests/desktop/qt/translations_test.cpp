// The program in the user's language: which language is chosen, where its files are found, and the
// menu and notices drawn in German and French from the catalogues the build made.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "MenuModel.h"
#include "platform/Alerts.h"
#include "platform/desktop/qt/DataDirectory.h"
#include "platform/desktop/qt/Languages.h"
#include "platform/desktop/qt/QtAlerts.h"
#include "platform/desktop/qt/QtMenuRenderer.h"
#include "platform/desktop/qt/QtStatusBar.h"
#include "platform/desktop/qt/QtTextMeasure.h"
#include "platform/desktop/qt/QtViewRenderer.h"
#include "platform/desktop/qt/SwitchList.h"
#include "platform/desktop/qt/SwitchListModel.h"
#include "platform/desktop/qt/Translations.h"

namespace wl::desktop::qt {
namespace {

using testing::MenuModel;

// Checks translation from the bottom up. Two plain tests cover language choice and data directory
// lookup, the second also requiring the German catalogue to be on disk. The parameterised fixture
// then loads a catalogue for one UI language, and its tests read texts back from live Qt widgets:
// a popped-up menu with its submenu, and a modal message box. Each run compares what it reads with
// the expected strings in its LanguageCase, and also checks that application names and a notice's
// informative text come through unchanged.
TEST(Languages, TheFirstOfTheUsersLanguagesWithATranslationWinsUnlessEnglishComesFirst) {
    // Accepts bare codes only, so "fr-CA" can give "fr" only if chosenLanguage drops the region
    // before asking.
    const auto available = [](const QString& code) { return code == "de" || code == "fr"; };
    struct Case {
        QStringList uiLanguages;
        std::optional<QString> chosen;
    };
    const Case cases[] = {
        {{"de-DE", "de"}, "de"},
        {{"fr-CA"}, "fr"},
        {{"nl-NL", "fr-FR"}, "fr"},          // the first one that has a translation
        {{"en-GB", "de-DE"}, std::nullopt},  // English asked for first: no translation
        {{"C", "de"}, "de"},                 // "C" names no language
        {{"nl-NL"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uiLanguages.join(',').toStdString());
        // nullopt means the built-in English texts stay. For {"nl-NL", "fr-FR"}, "nl" is refused
        // and the search goes on to "fr"; for {"en-GB", "de-DE"} it stops at English although "de"
        // is available.
        EXPECT_EQ(chosenLanguage(c.uiLanguages, available), c.chosen);
    }
}

TEST(DataDirectory, ShareBesideTheProgramWhereverItIsInstalledThenTheBuildFolder) {
    // The vector comparison fixes the order too: the share folder next to bin comes before the one
    // inside it.
    EXPECT_EQ(
        dataDirectoryCandidates("/usr/bin/wickerlane"),
        (std::vector<std::filesystem::path>{"/usr/share/wickerlane", "/usr/bin/share/wickerlane"}));
    EXPECT_EQ(dataDirectoryCandidates("/opt/wl/bin/wickerlane").front(),
              "/opt/wl/share/wickerlane");
    // The tests run from the build folder, like build/wickerlane: the staged copy is found.
    EXPECT_TRUE(std::filesystem::is_regular_file(dataDirectory() / "translations/wickerlane_de.qm"))
        << dataDirectory();
}

// One run's input, uiLanguage, and the texts expected on screen for it.
struct LanguageCase {
    const char* uiLanguage;
    const char* enable;
    const char* blacklisted;
    const char* quit;
    const char* downloadButton;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LanguageCase; without it a failure would print the struct's raw bytes.
void PrintTo(const LanguageCase& language, std::ostream* os) {
    *os << language.uiLanguage;
}

class TranslatedMenu : public ::testing::TestWithParam<LanguageCase> {
protected:
    TranslatedMenu() : translations_(QStringList{GetParam().uiLanguage}) {}

    // Declared before item_, so the catalogue is loaded before the status item is built and is
    // released after it.
    Translations translations_;
    QtStatusItem item_;
};

TEST_P(TranslatedMenu, ShowsTheProductsTextsTranslatedAndApplicationNamesAsTheyAre) {
    const LanguageCase& language = GetParam();
    // "de-DE" must load "de". Stopping here keeps a missing catalogue from showing up as a series
    // of wrong labels.
    ASSERT_EQ(translations_.language(), QString(language.uiLanguage).left(2));
    // An application that happens to be called like a menu item keeps its name.
    MenuModel model({"Quit", "Enable App"}, 90);
    item_.setMenu(model.menu);
    item_.popUpMenu(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&item_.qMenu()));

    // The indices below follow the order of the menu's entries, so an entry added or moved in the
    // menu shifts them.
    const QList<QAction*> actions = item_.qMenu().actions();
    // This row is a widget inside the action, so its text is read from the label and not from the
    // action.
    auto* enableLabel = rowWidget(actions[0])->findChild<QLabel*>();
    EXPECT_EQ(enableLabel->text(), language.enable);
    // The label's frame is the model's; the translation must fit in it.
    EXPECT_LE(QtTextMeasure().widthOfString(enableLabel->text().toStdString(), kLabelFontSize),
              model.globalLabel->frame().size.width);
    EXPECT_EQ(actions[2]->text(), language.blacklisted);
    EXPECT_EQ(actions[4]->text(), "Version 1.2.3");
    EXPECT_EQ(actions[6]->text(), language.quit);

    QMenu* submenu = actions[2]->menu();
    // The Right key acts on the highlighted entry, so the entry is made active before the key is
    // sent.
    item_.qMenu().setActiveAction(actions[2]);
    QTest::keyClick(item_.qMenu().windowHandle(), Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(submenu));
    ASSERT_EQ(submenu->actions().size(), 1) << "the rows are drawn by one list";
    const auto* list = qobject_cast<SwitchList*>(rowWidget(submenu->actions()[0]));
    ASSERT_NE(list, nullptr);
    QStringList names;
    for (int row = 0; row < list->rows().rowCount(); ++row) {
        names << list->rows().data(list->rows().index(row), Qt::DisplayRole).toString();
    }
    // In the German run, a name looked up in the catalogue would come out as "Beenden" instead of
    // "Quit".
    EXPECT_EQ(names, (QStringList{"Quit", "Enable App"}));
    item_.qMenu().hide();
}

TEST_P(TranslatedMenu, NoticesAreTranslatedButTheServicesOwnMessageIsNot) {
    platform::Alert alert;
    alert.messageText = "Update Required";
    alert.informativeText = "Bitte jetzt: version 9 only";
    alert.buttons = {"Download the new version"};
    QString button;
    QString message;
    QString informative;
    // runModal blocks until the box closes, so the check is queued first and runs inside the box's
    // own event loop. The texts are copied out before done() ends that loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        button = box->buttons().front()->text();
        message = box->text();
        informative = box->informativeText();
        box->done(0);
    });
    QtAlerts().runModal(alert);
    EXPECT_EQ(button, GetParam().downloadButton);
    // Only a difference from the English is required, as LanguageCase holds no expected title.
    EXPECT_NE(message, "Update Required");
    EXPECT_EQ(informative, "Bitte jetzt: version 9 only");
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslatedMenu,
                         ::testing::Values(LanguageCase{"de-DE", "Aktivieren", "Ausgenommene Apps",
                                                        "Beenden", "Neue Version herunterladen"},
                                           LanguageCase{"fr-FR", "Activer", "Apps exclues",
                                                        "Quitter",
                                                        "Télécharger la nouvelle version"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                             // Test names allow no hyphen, so "de-DE" becomes "de"; a second case
                             // with the same first two letters would clash.
                             return std::string(info.param.uiLanguage).substr(0, 2);
                         });

}  // namespace
}  // namespace wl::desktop::qt
