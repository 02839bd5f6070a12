#include <gtest/gtest.h>

#include <QBackingStore>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include "MenuModel.h"
#include "platform/desktop/qt/DeferredIconEngine.h"
#include "platform/desktop/qt/QtImage.h"
#include "platform/desktop/qt/QtMenuRenderer.h"
#include "platform/desktop/qt/QtStatusBar.h"
#include "platform/desktop/qt/SwitchList.h"
#include "platform/desktop/qt/SwitchListModel.h"

namespace wl::desktop::qt {
namespace {

using testing::MenuModel;

const QString kSubmenu = QStringLiteral("Blacklisted Apps");

// Icons of one colour each that count how often each was looked up.
class CountedIcons {
public:
    platform::ImageRef make(const QColor& colour) {
        const std::size_t index = lookups_.size();
        lookups_.push_back(0);
        QIcon icon(new DeferredIconEngine([this, index, colour] {
            ++lookups_[index];
            QPixmap picture(64, 64);
            picture.fill(colour);
            return QIcon(picture);
        }));
        return std::make_shared<QtImage>(icon, "counted", platform::Size{28, 28});
    }
    int lookups(std::size_t index) const { return lookups_.at(index); }

private:
    std::vector<int> lookups_;
};

QColor colourOfRow(int row) {
    return QColor::fromHsv((row * 37) % 360, 255, 255);
}

// "App 1000" to "App 1299": more rows than a screen shows.
std::vector<std::string> manyNames() {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        names.push_back("App " + std::to_string(1000 + i));
    }
    return names;
}

// The centre of the icon frame of `row` (MenuModel::addIcon), in the list's coordinates.
QPoint iconCentre(SwitchList* list, int row) {
    return list->rowRect(row).topLeft() + QPoint(24, 14);
}

SwitchList* listIn(QMenu* submenu) {
    return submenu->actions().size() == 1
               ? qobject_cast<SwitchList*>(rowWidget(submenu->actions()[0]))
               : nullptr;
}

// A status item with a model of many rows, each with an icon of its own colour.
class MenuPreparationTest : public ::testing::Test {
protected:
    void SetUp() override { withIcons(model_, 0); }

    void withIcons(MenuModel& model, int firstColour) {
        for (std::size_t i = 0; i < model.apps.size(); ++i) {
            model.addIcon(model.apps[i], icons_.make(colourOfRow(firstColour + int(i))));
        }
    }
    void open(MenuModel& model) {
        item_.setMenu(model.menu);
        item_.popUpMenu(QPoint(20, 20));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu()));
    }
    QMenu& menu() { return item_.qMenu(); }
    QMenu* submenu() { return menu().actions().at(2)->menu(); }
    QMenu* openSubmenu() {
        QAction* action = menu().actions().at(2);
        menu().setActiveAction(action);
        QTest::keyClick(menu().windowHandle(), Qt::Key_Right);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(action->menu()));
        return action->menu();
    }
    void closeAll() {
        menu().hide();
        QCoreApplication::processEvents();
    }
    bool waitForSubmenuPrepared() {
        return QTest::qWaitFor([&] { return item_.submenuPrepared(kSubmenu); }, 5000);
    }
    // How many rows from the top had their icon looked up exactly once.
    int rowsLookedUpFromTheTop(std::size_t firstIcon = 0) {
        int rows = 0;
        while (rows < 300 && icons_.lookups(firstIcon + std::size_t(rows)) == 1) {
            ++rows;
        }
        return rows;
    }
    void expectRowsDrawnWithColours(SwitchList* list, const std::vector<int>& rows,
                                    int firstColour) {
        const QImage drawn = list->grab().toImage();
        for (const int row : rows) {
            EXPECT_EQ(drawn.pixel(iconCentre(list, row)), colourOfRow(firstColour + row).rgb())
                << "row " << row;
        }
    }

    CountedIcons icons_;
    MenuModel model_{manyNames(), 80};
    QtStatusItem item_;
};

// Shown, the menu prepares its submenu: the icons of the rows the submenu's first screen shows are
// looked up and decoded, and only those. Opening it then finds each row's own picture ready.
TEST_F(MenuPreparationTest, TheMenuShownPreparesTheSubmenusFirstScreenOnly) {
    open(model_);
    ASSERT_TRUE(waitForSubmenuPrepared());
    const int prepared = rowsLookedUpFromTheTop();
    EXPECT_GT(prepared, 5);
    for (std::size_t i = std::size_t(prepared); i < model_.apps.size(); ++i) {
        ASSERT_EQ(icons_.lookups(i), 0) << "row " << i << " is not on the first screen";
    }
    SwitchList* list = listIn(openSubmenu());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rowsShownFromTheTop(), prepared);
    expectRowsDrawnWithColours(list, {0, 1, prepared / 2, prepared - 2}, 0);
    EXPECT_EQ(rowsLookedUpFromTheTop(), prepared) << "an icon was looked up again";
}

// The menu shown before the installed applications were read: its empty submenu is not laid out
// (its window would be sized empty, and Qt would not map it again), so once the read lands while
// the menu is open the submenu opens on its rows.
TEST_F(MenuPreparationTest, AnEmptySubmenuIsNotPreparedAndOpensOnceItHasRows) {
    MenuModel unread({}, 80);
    open(unread);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return submenu()->findChild<MenuPreparation*>() != nullptr; }, 5000));
    for (int turn = 0; turn < 10; ++turn) {  // as many as the preparation's steps would take
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(item_.submenuPrepared(kSubmenu));

    item_.setMenu(model_.menu);
    SwitchList* list = listIn(openSubmenu());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rows().rowCount(), 300);
}

// Nothing is prepared for a model handed over until the pointer comes onto the icon, and then
// only the menu itself: its submenu waits until the menu is shown.
TEST_F(MenuPreparationTest, ThePointerOnTheIconPreparesTheMenuButNotItsSubmenu) {
    item_.setMenu(model_.menu);
    QTest::qWait(50);
    EXPECT_TRUE(menu().actions().isEmpty()) << "rendered before anyone came near";

    item_.approached();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item_.menuPrepared(); }, 5000));
    ASSERT_EQ(menu().actions().size(), 7);
    EXPECT_EQ(listIn(submenu()), nullptr);
    EXPECT_EQ(rowsLookedUpFromTheTop(), 0);

    // The click that follows renders nothing again.
    QPointer<QAction> row = menu().actions().at(0);
    item_.popUpMenu(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu()));
    EXPECT_EQ(menu().actions().at(0), row.data());
}

// A new model handed over while a prepared submenu waits: the next opening shows the entry's new
// name and icon, whether it comes before the new model is prepared or after.
TEST_F(MenuPreparationTest, AnEntryChangedAfterThePreparationShowsItsNewNameAndIcon) {
    for (const bool waitForPreparation : {false, true}) {
        SCOPED_TRACE(waitForPreparation ? "prepared again" : "opened at once");
        MenuModel first(manyNames(), 80);
        withIcons(first, 0);
        open(first);
        ASSERT_TRUE(waitForSubmenuPrepared());
        closeAll();

        std::vector<std::string> names = manyNames();
        names[0] = "Renamed";
        MenuModel second(names, 80);
        withIcons(second, 100);
        open(second);
        if (waitForPreparation) {
            ASSERT_TRUE(waitForSubmenuPrepared());
        }
        SwitchList* list = listIn(openSubmenu());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->rows().data(list->rows().index(0), Qt::DisplayRole).toString(),
                  QStringLiteral("Renamed"));
        expectRowsDrawnWithColours(list, {0, 1, 5}, 100);
        closeAll();
    }
}

// The model replaced while the preparation is part way: what is drawn is the new model's, and the
// preparation goes on with the new model's icons.
TEST_F(MenuPreparationTest, AModelReplacedDuringThePreparationIsNotDrawnStale) {
    open(model_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return icons_.lookups(0) == 1; }, 5000));
    ASSERT_FALSE(item_.submenuPrepared(kSubmenu)) << "prepared before the model was replaced";
    closeAll();

    MenuModel second(manyNames(), 80);
    const std::size_t firstOfSecond = model_.apps.size();
    withIcons(second, 100);
    open(second);
    ASSERT_TRUE(waitForSubmenuPrepared());
    const int prepared = rowsLookedUpFromTheTop(firstOfSecond);
    EXPECT_GT(prepared, 5);
    EXPECT_LT(rowsLookedUpFromTheTop(), prepared) << "the old model was prepared to the end";
    SwitchList* list = listIn(openSubmenu());
    ASSERT_NE(list, nullptr);
    expectRowsDrawnWithColours(list, {0, 1, prepared - 2}, 100);
}

// An opening that comes before the preparation ends does the rest itself: the rows are drawn with
// their icons, each looked up once.
TEST_F(MenuPreparationTest, AnOpeningBeforeThePreparationEndsDoesTheRest) {
    open(model_);
    SwitchList* list = listIn(openSubmenu());
    ASSERT_NE(list, nullptr);
    expectRowsDrawnWithColours(list, {0, 1, 10}, 0);
    QTest::qWait(50);
    EXPECT_FALSE(item_.submenuPrepared(kSubmenu)) << "prepared while open";
    EXPECT_EQ(icons_.lookups(0), 1);
    EXPECT_EQ(icons_.lookups(10), 1);
}

// The list taller than two thirds of the screen is prepared at the size its opening gives it, and
// its window's buffer with it: the opening neither lays it out again nor allocates a new buffer.
TEST_F(MenuPreparationTest, TheSubmenuIsPreparedAtTheSizeItOpensAt) {
    open(model_);
    ASSERT_TRUE(waitForSubmenuPrepared());
    QMenu* prepared = submenu();
    ASSERT_NE(prepared->backingStore(), nullptr);
    const QSize preparedSize = prepared->size();
    EXPECT_GT(preparedSize.height(), prepared->screen()->availableGeometry().height() * 2 / 3);
    EXPECT_EQ(prepared->backingStore()->size(), preparedSize);

    QMenu* opened = openSubmenu();
    ASSERT_EQ(opened, prepared);
    EXPECT_EQ(opened->size(), preparedSize);
    EXPECT_EQ(opened->backingStore()->size(), preparedSize);
}

}  // namespace
}  // namespace wl::desktop::qt
