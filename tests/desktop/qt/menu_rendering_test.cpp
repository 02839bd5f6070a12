#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWidgetAction>
#include <optional>

#include "MenuModel.h"
#include "platform/desktop/qt/QtImages.h"
#include "platform/desktop/qt/QtMenuRenderer.h"
#include "platform/desktop/qt/QtStatusBar.h"
#include "platform/desktop/qt/QtSwitch.h"
#include "platform/desktop/qt/QtTextMeasure.h"
#include "platform/desktop/qt/QtViewRenderer.h"
#include "platform/desktop/qt/SwitchList.h"
#include "platform/desktop/qt/SwitchListModel.h"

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
// The one widget a submenu of rows is drawn as.
SwitchList* listIn(QMenu* submenu) {
    return submenu->actions().size() == 1
               ? qobject_cast<SwitchList*>(rowWidget(submenu->actions()[0]))
               : nullptr;
}
void clickRow(SwitchList* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->rowRect(row).center() - list->viewport()->pos());
}
// "App 1000" to "App 1299": 300 rows of 28 pixels.
std::vector<std::string> moreNamesThanTheScreenHolds() {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        names.push_back("App " + std::to_string(1000 + i));
    }
    return names;
}
QColor pixelOf(QWidget* widget, QPoint point) {
    return widget->grab().toImage().pixelColor(point);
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

    // The submenu's rows are painted by one list, each by its frames: the switch of each row at
    // (210, 2, 40, 20) (y = 28 - 6 - 20), the same column for all, and nothing right of it.
    SwitchList* list = listIn(openSubmenu());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().rowCount(), 2);
    EXPECT_EQ(list->size(), QSize(260, 56)) << "all rows fit: no scroll bar";
    const QImage drawn = list->grab().toImage();
    for (int row = 0; row < 2; ++row) {
        const QRect rect = list->rowRect(row);
        EXPECT_EQ(rect, QRect(0, 28 * row, 260, 28));
        const QColor background = drawn.pixelColor(rect.left() + 257, rect.top() + 4);
        // Above the name's line (y 6 to 22), inside the switch's (2 to 22).
        const int y = rect.top() + 4;
        EXPECT_NE(drawn.pixelColor(rect.left() + 230, y), background) << "no switch at 210 to 250";
        EXPECT_EQ(drawn.pixelColor(rect.left() + 254, y), background);
        EXPECT_EQ(drawn.pixelColor(rect.left() + 205, y), background);
    }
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
    ASSERT_NE(listIn(openSubmenu()), nullptr);
    // Rows paint their names in the font the names were measured with.
    const QFontMetrics drawnFont(systemFontOfSize(kLabelFontSize));
    for (const auto& app : model.apps) {
        const int textEnd = static_cast<int>(app.label->frame().origin.x) +
                            drawnFont.horizontalAdvance(QString::fromStdString(app.label->text));
        EXPECT_LE(textEnd, app.toggle->frame().origin.x) << app.label->text;
        EXPECT_GE(app.label->frame().size.height, drawnFont.height()) << "text fits its line";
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
    SwitchList* list = listIn(submenu);
    ASSERT_NE(list, nullptr);

    // Assistive technologies see each row by its name, checkable and checked as its switch.
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->childCount(), 2);
    EXPECT_EQ(rows->child(1)->text(QAccessible::Name), "Beta");
    EXPECT_TRUE(rows->child(1)->state().checkable);
    EXPECT_TRUE(rows->child(1)->state().checked);

    clickRow(list, 1);
    EXPECT_EQ(model.apps[1].toggle->state, ui::ControlState::Off);
    clickRow(list, 0);
    EXPECT_EQ(model.apps[0].toggle->state, ui::ControlState::On);

    EXPECT_EQ(model.performed, (std::vector<std::string>{"toggleApp:off", "toggleApp:on"}));
    EXPECT_TRUE(submenu->isVisible());
    EXPECT_TRUE(menu().isVisible());
    EXPECT_TRUE(rows->child(0)->state().checked);
    EXPECT_FALSE(rows->child(1)->state().checked);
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
    SwitchList* list = listIn(openSubmenu());
    ASSERT_NE(list, nullptr);
    const QColor background = pixelOf(list, QPoint(24, 14));
    closeAll();

    QtImages images;
    model.addIcon(model.apps[0], images.imageNamed("enable"));
    open(model);
    ASSERT_EQ(listIn(openSubmenu()), list);
    EXPECT_NE(pixelOf(list, QPoint(24, 14)), background) << "the icon is not drawn";
    EXPECT_EQ(pixelOf(list, QPoint(5, 14)), background) << "the icon stays in its frame";
}

TEST_F(MenuRenderingTest, NamesAreShownAsPlainText) {
    const std::string hostile = "<b>Bold</b> <a href=\"https://example.invalid\">link</a> &amp;";
    MenuModel model({hostile}, 300);
    open(model);
    SwitchList* list = listIn(openSubmenu());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rows().data(list->rows().index(0), Qt::DisplayRole).toString().toStdString(),
              hostile);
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
    SwitchList* list = listIn(openSubmenu());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rows().rowCount(), 2);
}

// The menu opened before the installed applications were read: "Blacklisted Apps" has nothing to
// choose and is disabled. The read lands while the menu is open; the submenu then opens on its
// rows, and again once the menu is opened anew.
TEST_F(MenuRenderingTest, AnEmptySubmenuIsDisabledUntilAModelGivesItRowsAlsoWhileTheMenuIsOpen) {
    MenuModel unread({}, 40);
    open(unread);
    QAction* submenuItem = actionAt(2);
    EXPECT_FALSE(submenuItem->isEnabled());
    menu().setActiveAction(submenuItem);
    QTest::keyClick(menu().windowHandle(), Qt::Key_Right);
    EXPECT_FALSE(submenuItem->menu()->isVisible());

    MenuModel read({"Alpha", "Beta"}, 40);
    item_.setMenu(read.menu);
    EXPECT_EQ(actionAt(2), submenuItem) << "the open menu was rendered again";
    EXPECT_TRUE(submenuItem->isEnabled());
    SwitchList* list = listIn(openSubmenu());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rows().rowCount(), 2);
    closeAll();

    open(read);
    list = listIn(openSubmenu());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rows().rowCount(), 2);
}

// Every menu build hands over a whole new model; the submenu and its list are kept and show the
// new model's rows, and act on them.
TEST_F(MenuRenderingTest, ANewModelOfTheSameRowsKeepsTheListAndActsOnTheNewModel) {
    MenuModel first({"Alpha", "Beta"}, 40);
    open(first);
    QMenu* submenu = openSubmenu();
    SwitchList* list = listIn(submenu);
    ASSERT_NE(list, nullptr);
    closeAll();

    MenuModel second({"Alpha", "Beta"}, 40);
    second.apps[1].toggle->state = ui::ControlState::On;
    open(second);
    EXPECT_EQ(openSubmenu(), submenu) << "the submenu is drawn again, not made anew";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(listIn(submenu), list);
    EXPECT_EQ(list->rows().data(list->rows().index(1), Qt::CheckStateRole).value<Qt::CheckState>(),
              Qt::Checked);

    clickRow(list, 0);
    EXPECT_EQ(second.apps[0].toggle->state, ui::ControlState::On);
    EXPECT_EQ(second.performed, std::vector<std::string>{"toggleApp:on"});
    EXPECT_TRUE(first.performed.empty()) << "the list acted on the model it first showed";
}

// An application installed, or removed, while Wickerlane runs: the submenu opened next is as tall
// as its rows, so the last of them is not cut off, and the list needs no scroll bar.
TEST_F(MenuRenderingTest, TheSubmenuFitsItsRowsWhenANewModelHasMoreOrFewer) {
    std::optional<int> frame;  // what the submenu has around its list
    for (const std::vector<std::string>& names : std::vector<std::vector<std::string>>{
             {"Alpha", "Beta"}, {"Alpha", "Beta", "Gamma", "Delta"}, {"Alpha"}}) {
        SCOPED_TRACE(names.size());
        MenuModel model(names, 40);
        open(model);
        QMenu* submenu = openSubmenu();
        SwitchList* list = listIn(submenu);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->rows().rowCount(), static_cast<int>(names.size()));
        EXPECT_EQ(list->rowsShownFromTheTop(), static_cast<int>(names.size()));
        const QRect lastRow = list->rowRect(list->rows().rowCount() - 1);
        ASSERT_FALSE(lastRow.isEmpty());
        // The whole list lies inside the submenu's window.
        EXPECT_TRUE(submenu->rect().contains(list->geometry()))
            << "list " << list->geometry().height() << " px in a submenu of " << submenu->height()
            << " px";
        // And no taller than its rows: fewer rows, a shorter submenu.
        EXPECT_EQ(submenu->height() - list->height(),
                  frame.value_or(submenu->height() - list->height()));
        frame = submenu->height() - list->height();
        closeAll();
    }
}

// Keyboard through a list taller than the screen: it starts on the first row, the arrows and End
// move the highlight and scroll it into view, Space and Return toggle exactly the highlighted row,
// and Escape closes only the submenu.
TEST_F(MenuRenderingTest, KeysMoveThroughAListTallerThanTheScreenAndToggleTheHighlightedRow) {
    MenuModel model(moreNamesThanTheScreenHolds(), 80);
    open(model);
    QTest::keyClick(menu().windowHandle(), Qt::Key_Down);
    QTest::keyClick(menu().windowHandle(), Qt::Key_Down);
    QTest::keyClick(menu().windowHandle(), Qt::Key_Right);
    QMenu* submenu = actionAt(2)->menu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(submenu));
    SwitchList* list = listIn(submenu);
    ASSERT_NE(list, nullptr);
    EXPECT_LE(submenu->height(), submenu->screen()->availableGeometry().height())
        << "the submenu fits the screen and the list scrolls";
    EXPECT_TRUE(list->rowRect(299).isEmpty()) << "the last row starts scrolled out";

    QWindow* keys = submenu->windowHandle();
    EXPECT_EQ(list->currentIndex().row(), 0) << "the submenu opens on its first row";
    QTest::keyClick(keys, Qt::Key_Down);
    QTest::keyClick(keys, Qt::Key_Space);  // the second row
    QTest::keyClick(keys, Qt::Key_End);
    QTest::keyClick(keys, Qt::Key_Return);  // the last row, scrolled to
    EXPECT_FALSE(list->rowRect(299).isEmpty());
    QTest::keyClick(keys, Qt::Key_Up);
    QTest::keyClick(keys, Qt::Key_Space);
    QTest::keyClick(keys, Qt::Key_Space);  // the row before the last, on and off again

    EXPECT_EQ(model.performed, (std::vector<std::string>{"toggleApp:on", "toggleApp:on",
                                                         "toggleApp:on", "toggleApp:off"}));
    for (int i = 0; i < 300; ++i) {
        const bool on = i == 1 || i == 299;
        EXPECT_EQ(model.apps[static_cast<std::size_t>(i)].toggle->state,
                  on ? ui::ControlState::On : ui::ControlState::Off)
            << i;
    }
    EXPECT_TRUE(submenu->isVisible()) << "a toggle closed the menu";
    QTest::keyClick(keys, Qt::Key_Escape);
    EXPECT_FALSE(submenu->isVisible());
    EXPECT_TRUE(menu().isVisible());
}

// The pointer highlights the row under it and a click there toggles that row, also after the list
// was scrolled by the wheel.
TEST_F(MenuRenderingTest, ThePointerHighlightsAndTogglesTheRowUnderItAfterScrolling) {
    MenuModel model(moreNamesThanTheScreenHolds(), 80);
    open(model);
    SwitchList* list = listIn(openSubmenu());
    ASSERT_NE(list, nullptr);
    QWidget* viewport = list->viewport();
    const QPoint rowThree = list->rowRect(3).center();
    QTest::mouseMove(viewport, rowThree);
    EXPECT_EQ(list->currentIndex().row(), 3) << "the row under the pointer is highlighted";

    QWheelEvent wheel(QPointF(rowThree), QPointF(viewport->mapToGlobal(rowThree)), QPoint(),
                      QPoint(0, -120 * 20), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
    const int underPointer = list->indexAt(rowThree).row();
    EXPECT_GT(underPointer, 20) << "the wheel scrolled the list";
    EXPECT_EQ(list->currentIndex().row(), underPointer);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowThree);
    EXPECT_EQ(model.apps[static_cast<std::size_t>(underPointer)].toggle->state,
              ui::ControlState::On);
    EXPECT_EQ(model.performed, std::vector<std::string>{"toggleApp:on"});
}

// Opening again without a new model draws what is there; a view added to the model since is drawn
// too (covered above for icons), and nothing else is rebuilt.
TEST_F(MenuRenderingTest, OpeningAgainWithTheSameModelRebuildsNothing) {
    MenuModel model({"Alpha"}, 40);
    open(model);
    QAction* row = actionAt(0);
    SwitchList* list = listIn(openSubmenu());
    ASSERT_NE(list, nullptr);
    closeAll();
    open(model);
    EXPECT_EQ(actionAt(0), row);
    EXPECT_EQ(listIn(openSubmenu()), list);
}

TEST(KeyEquivalent, BecomesACtrlShortcut) {
    EXPECT_EQ(shortcutForKeyEquivalent("q"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(shortcutForKeyEquivalent("Q"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
    EXPECT_TRUE(shortcutForKeyEquivalent("").isEmpty());
}

}  // namespace
}  // namespace wl::desktop::qt
