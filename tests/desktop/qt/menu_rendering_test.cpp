#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWidgetAction>

#include "MenuModel.h"
#include "platform/desktop/qt/QtImages.h"
#include "platform/desktop/qt/QtMenuRenderer.h"
#include "platform/desktop/qt/QtStatusBar.h"
#include "platform/desktop/qt/QtSwitch.h"
#include "platform/desktop/qt/QtTextMeasure.h"

namespace wl::desktop::qt {
namespace {

using testing::MenuModel;
namespace ui = platform::ui;

QtSwitch* switchIn(QWidget* row) {
    return row->findChild<QtSwitch*>();
}
QLabel* labelIn(QWidget* row) {
    return row->findChild<QLabel*>();
}

// A status item whose menu renders `model`, opened the way a click on the tray icon opens it.
class MenuRenderingTest : public ::testing::Test {
protected:
    void open(MenuModel& model) {
        item_.setMenu(model.menu);
        item_.popUpMenu(QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu()));
    }
    QMenu& menu() { return item_.qMenu(); }
    QAction* actionAt(int index) { return menu().actions().at(index); }

    // Opens "Blacklisted Apps" from the keyboard, as a user would.
    QMenu* openSubmenu() {
        QAction* action = actionAt(2);
        menu().setActiveAction(action);
        QTest::keyClick(menu().windowHandle(), Qt::Key_Right);
        QMenu* submenu = action->menu();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(submenu));
        return submenu;
    }

    void closeAll() {
        menu().hide();
        QCoreApplication::processEvents();
    }

    QtStatusItem item_;
};

TEST_F(MenuRenderingTest, ItemsFollowTheModelInOrder) {
    MenuModel model({"Alpha"}, 40);
    model.blacklistedItem->enabled = false;
    open(model);

    const QList<QAction*> actions = menu().actions();
    ASSERT_EQ(actions.size(), 7);
    EXPECT_NE(rowWidget(actions[0]), nullptr);
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "Blacklisted Apps");
    EXPECT_NE(actions[2]->menu(), nullptr);
    EXPECT_FALSE(actions[2]->isEnabled()) << "the model disabled it";
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4]->text(), "Version 1.2.3");
    EXPECT_FALSE(actions[4]->isEnabled()) << "an item without an action offers nothing to choose";
    EXPECT_TRUE(actions[5]->isSeparator());
    EXPECT_EQ(actions[6]->text(), "Quit");
    EXPECT_TRUE(actions[6]->isEnabled());
    EXPECT_EQ(actions[6]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST_F(MenuRenderingTest, ChoosingAnItemPerformsItsActionAndClosesTheMenu) {
    MenuModel model({}, 0);
    open(model);
    QAction* quit = actionAt(6);
    QTest::mouseClick(&menu(), Qt::LeftButton, {}, menu().actionGeometry(quit).center());
    EXPECT_EQ(model.performed, std::vector<std::string>{"quitApp"});
    EXPECT_FALSE(menu().isVisible());
}

TEST_F(MenuRenderingTest, AShortcutChoosesItsItemWhileTheMenuIsOpen) {
    MenuModel model({}, 0);
    open(model);
    QTest::keyClick(menu().windowHandle(), Qt::Key_Down);  // focus in the switch row
    QTest::keyClick(menu().windowHandle(), Qt::Key_Q);
    EXPECT_TRUE(model.performed.empty()) << "a plain q is not the shortcut";
    QTest::keyClick(menu().windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(model.performed, std::vector<std::string>{"quitApp"});
    EXPECT_FALSE(menu().isVisible());
}

TEST_F(MenuRenderingTest, RowsArePlacedByTheirModelFramesWithTheOriginFlipped) {
    const double nameColumn = 150;
    MenuModel model({"Alpha", "A considerably longer application name"}, nameColumn);
    open(model);

    QWidget* global = rowWidget(actionAt(0));
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->size(), QSize(200, 24));
    EXPECT_EQ(labelIn(global)->geometry(), QRect(10, 4, 100, 16));
    EXPECT_EQ(switchIn(global)->geometry(), QRect(150, 3, 40, 20));  // y = 24 - 1 - 20

    QMenu* submenu = openSubmenu();
    ASSERT_EQ(submenu->actions().size(), 2);
    std::vector<int> switchColumns;
    for (QAction* action : submenu->actions()) {
        QWidget* row = rowWidget(action);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->size(), QSize(260, 28));
        EXPECT_EQ(labelIn(row)->geometry(), QRect(48, 6, 260, 16));
        EXPECT_EQ(switchIn(row)->geometry(), QRect(210, 2, 40, 20));  // y = 28 - 6 - 20
        switchColumns.push_back(switchIn(row)->mapTo(submenu, QPoint()).x());
    }
    EXPECT_EQ(switchColumns[0], switchColumns[1]) << "all switches stand in one column";
}

TEST_F(MenuRenderingTest, NamesMeasuredForTheColumnEndBeforeTheSwitches) {
    const std::vector<std::string> names = {"Xi", "Wide Wide Wide Application WWW", "Ünïcødé 名前"};
    QtTextMeasure measure;
    double nameColumn = 0;
    for (const std::string& name : names) {
        nameColumn = std::max(nameColumn, measure.widthOfString(name, 13));
    }
    EXPECT_EQ(measure.widthOfString("", 13), 0);
    MenuModel model(names, nameColumn);
    open(model);
    for (QAction* action : openSubmenu()->actions()) {
        QLabel* label = labelIn(rowWidget(action));
        const int textEnd =
            label->x() + QFontMetrics(label->font()).horizontalAdvance(label->text());
        EXPECT_LE(textEnd, switchIn(rowWidget(action))->x()) << label->text().toStdString();
        EXPECT_GE(label->height(), QFontMetrics(label->font()).height()) << "text fits its line";
    }
}

TEST_F(MenuRenderingTest, SwitchesShowTheModelStateAndEnabledFlag) {
    struct Case {
        ui::ControlState state;
        bool enabled;
    };
    for (const Case& c : {Case{ui::ControlState::On, true}, Case{ui::ControlState::Off, true},
                          Case{ui::ControlState::Off, false}, Case{ui::ControlState::On, false}}) {
        MenuModel model({"Alpha"}, 40);
        model.globalSwitch->state = c.state;
        model.globalSwitch->enabled = c.enabled;
        model.globalLabel->enabled = c.enabled;
        open(model);
        QWidget* row = rowWidget(actionAt(0));
        EXPECT_EQ(switchIn(row)->isChecked(), c.state == ui::ControlState::On);
        EXPECT_EQ(switchIn(row)->isEnabled(), c.enabled);
        EXPECT_EQ(labelIn(row)->isEnabled(), c.enabled);
        EXPECT_EQ(switchIn(row)->accessibleName(), "Enable App");
        closeAll();
    }
}

TEST_F(MenuRenderingTest, ClickingASwitchTogglesItAndLeavesTheMenuOpen) {
    MenuModel model({"Alpha", "Beta"}, 60);
    model.apps[1].toggle->state = ui::ControlState::On;
    open(model);
    QMenu* submenu = openSubmenu();

    QtSwitch* beta = switchIn(rowWidget(submenu->actions().at(1)));
    EXPECT_EQ(beta->accessibleName(), "Beta");
    QTest::mouseClick(beta, Qt::LeftButton);
    EXPECT_EQ(model.apps[1].toggle->state, ui::ControlState::Off);
    QtSwitch* alpha = switchIn(rowWidget(submenu->actions().at(0)));
    QTest::mouseClick(alpha, Qt::LeftButton);
    EXPECT_EQ(model.apps[0].toggle->state, ui::ControlState::On);

    EXPECT_EQ(model.performed, (std::vector<std::string>{"toggleApp:off", "toggleApp:on"}));
    EXPECT_TRUE(submenu->isVisible());
    EXPECT_TRUE(menu().isVisible());
    EXPECT_TRUE(alpha->isChecked());
    EXPECT_FALSE(beta->isChecked());
}

TEST_F(MenuRenderingTest, ADisabledSwitchIgnoresClicks) {
    MenuModel model({}, 0);
    model.globalSwitch->enabled = false;
    open(model);
    QTest::mouseClick(switchIn(rowWidget(actionAt(0))), Qt::LeftButton);
    EXPECT_TRUE(model.performed.empty());
    EXPECT_EQ(model.globalSwitch->state, ui::ControlState::Off);
}

TEST_F(MenuRenderingTest, KeyboardReachesAndTogglesASwitchWithoutClosingTheMenu) {
    MenuModel model({"Alpha"}, 40);
    model.globalSwitch->state = ui::ControlState::On;
    open(model);

    QTest::keyClick(menu().windowHandle(), Qt::Key_Down);
    ASSERT_EQ(menu().activeAction(), actionAt(0));
    QtSwitch* toggle = switchIn(rowWidget(actionAt(0)));
    EXPECT_TRUE(toggle->hasFocus());

    QTest::keyClick(menu().windowHandle(), Qt::Key_Space);
    QTest::keyClick(menu().windowHandle(), Qt::Key_Return);
    QTest::keyClick(menu().windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(menu().isVisible());

    // The arrows still move through the menu from a focused switch; a submenu opened from the
    // keyboard starts on its first row, whose switch then answers Space.
    QTest::keyClick(menu().windowHandle(), Qt::Key_Down);
    EXPECT_EQ(menu().activeAction(), actionAt(2));
    QTest::keyClick(menu().windowHandle(), Qt::Key_Right);
    QMenu* submenu = actionAt(2)->menu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(submenu));
    QTest::keyClick(submenu->windowHandle(), Qt::Key_Space);

    EXPECT_EQ(model.performed, (std::vector<std::string>{"toggleSwitch:off", "toggleSwitch:on",
                                                         "toggleSwitch:off", "toggleApp:on"}));
    EXPECT_TRUE(submenu->isVisible());
    EXPECT_TRUE(menu().isVisible());
}

TEST_F(MenuRenderingTest, SpaceActsOnTheHighlightedItemAfterTheMouseMoved) {
    MenuModel model({}, 0);
    open(model);
    QTest::mouseMove(&menu(), menu().actionGeometry(actionAt(0)).center());
    QTest::mouseMove(&menu(), menu().actionGeometry(actionAt(6)).center());
    ASSERT_EQ(menu().activeAction(), actionAt(6));
    QTest::keyClick(menu().windowHandle(), Qt::Key_Return);
    EXPECT_EQ(model.performed, std::vector<std::string>{"quitApp"})
        << "the key went to a switch the mouse had left";
}

TEST_F(MenuRenderingTest, IconsAddedAfterTheMenuWasHandedOverAppearWhenItOpensAgain) {
    MenuModel model({"Alpha"}, 40);
    open(model);
    QMenu* submenu = openSubmenu();
    QWidget* row = rowWidget(submenu->actions().at(0));
    const QColor background = row->grab().toImage().pixelColor(24, 14);
    closeAll();

    QtImages images;
    model.addIcon(model.apps[0], images.imageNamed("enable"));
    open(model);
    submenu = openSubmenu();
    row = rowWidget(submenu->actions().at(0));
    ASSERT_EQ(submenu->actions().size(), 1) << "rendering again replaces the rows";
    const QList<QWidget*> children = row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), 3);
    EXPECT_EQ(children.back()->geometry(), QRect(10, 0, 28, 28)) << "the icon view comes last";
    EXPECT_NE(row->grab().toImage().pixelColor(24, 14), background) << "the icon is not drawn";
}

TEST_F(MenuRenderingTest, NamesAreShownAsPlainText) {
    const std::string hostile = "<b>Bold</b> <a href=\"https://example.invalid\">link</a> &amp;";
    MenuModel model({hostile}, 300);
    open(model);
    QLabel* label = labelIn(rowWidget(openSubmenu()->actions().at(0)));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text().toStdString(), hostile);
}

TEST_F(MenuRenderingTest, OpeningAgainShowsTheLatestModelOnce) {
    MenuModel first({"Alpha"}, 40);
    open(first);
    closeAll();
    MenuModel second({"Alpha", "Beta"}, 40);
    second.globalSwitch->state = ui::ControlState::On;
    open(second);
    // What the event loop does between two openings: the first rendering is deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(menu().actions().size(), 7);
    EXPECT_TRUE(switchIn(rowWidget(actionAt(0)))->isChecked());
    EXPECT_EQ(openSubmenu()->actions().size(), 2);
}

// Every menu build hands over a whole new model; rows that show what they showed keep their
// widgets, which then act on the new model. A row whose entry changed is built afresh, and the old
// one goes.
TEST_F(MenuRenderingTest, ANewModelOfTheSameRowsKeepsTheirWidgetsAndActsOnTheNewModel) {
    MenuModel first({"Alpha", "Beta"}, 40);
    open(first);
    QMenu* submenu = openSubmenu();
    QWidget* alpha = rowWidget(submenu->actions().at(0));
    const QPointer<QWidget> beta = rowWidget(submenu->actions().at(1));
    closeAll();

    MenuModel second({"Alpha", "Beta"}, 40);
    second.apps[1].toggle->state = ui::ControlState::On;
    open(second);
    EXPECT_EQ(openSubmenu(), submenu) << "the submenu is drawn again, not made anew";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(submenu->actions().size(), 2);
    EXPECT_EQ(rowWidget(submenu->actions().at(0)), alpha);
    EXPECT_TRUE(beta.isNull()) << "the row of the changed entry is deleted";
    EXPECT_TRUE(switchIn(rowWidget(submenu->actions().at(1)))->isChecked());

    QTest::mouseClick(switchIn(alpha), Qt::LeftButton);
    EXPECT_EQ(second.apps[0].toggle->state, ui::ControlState::On);
    EXPECT_EQ(second.performed, std::vector<std::string>{"toggleApp:on"});
    EXPECT_TRUE(first.performed.empty())
        << "the kept row acted on the model it was first built for";
}

// Opening again without a new model draws what is there; a view added to the model since is drawn
// too (covered above for icons), and nothing else is rebuilt.
TEST_F(MenuRenderingTest, OpeningAgainWithTheSameModelRebuildsNothing) {
    MenuModel model({"Alpha"}, 40);
    open(model);
    QAction* row = actionAt(0);
    QWidget* alpha = rowWidget(openSubmenu()->actions().at(0));
    closeAll();
    open(model);
    EXPECT_EQ(actionAt(0), row);
    EXPECT_EQ(rowWidget(openSubmenu()->actions().at(0)), alpha);
}

TEST(KeyEquivalent, BecomesACtrlShortcut) {
    EXPECT_EQ(shortcutForKeyEquivalent("q"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(shortcutForKeyEquivalent("Q"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
    EXPECT_TRUE(shortcutForKeyEquivalent("").isEmpty());
}

}  // namespace
}  // namespace wl::desktop::qt
