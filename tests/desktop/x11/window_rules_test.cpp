// Pure rules of the X11 backend: where the close button is, which end of the title bar it is on,
// and how WM_CLASS splits.
#include <gtest/gtest.h>

#include "platform/desktop/x11/CloseButtonGeometry.h"
#include "platform/desktop/x11/TitleLayoutSettings.h"
#include "platform/desktop/x11/WindowFacts.h"

namespace wl::desktop::x11 {
namespace {

using platform::Rect;

// A client at (100, 120), 200x150, as in every case below.
const Rect kClient{{100, 120}, {200, 150}};

TEST(CloseButtonGeometry, KnownWindowManagersGetTheButtonTheyDraw) {
    // The kind is asserted first because the rectangles below hold for measured geometry. With the
    // fallback square, a top extent of 20 would give {280, 100} sized 20x20 at the right end
    // instead of the 12-pixel button.
    const TitleBarButtons openbox = titleBarButtonsOf("Openbox");
    ASSERT_EQ(openbox.kind, TitleBarButtons::Kind::Measured);
    // Frame 99..300 wide (right edge 301), top 100: the button's pixels 284..295, 104..115, as
    // the inclusive rectangle the click test uses.
    EXPECT_EQ(closeButtonRect(kClient, {1, 1, 20, 5}, CloseButtonSide::Right, openbox),
              (Rect{{284, 104}, {11, 11}}));
    // Mirrored at the left end: pixels 104..115 from the frame's left edge 99.
    EXPECT_EQ(closeButtonRect(kClient, {1, 1, 20, 5}, CloseButtonSide::Left, openbox),
              (Rect{{104, 104}, {11, 11}}));
}

// The fallback is a square as high as the title bar, set against the client's edges and not the
// frame's. With a top extent of 24 its y is 120 - 24 = 96, its right-hand x is 300 - 24 = 276 and
// its left-hand x is 100. Side borders of 4 and of 1 give the same result. The second case shows
// that Openbox's measurements are dropped once the title height differs from the 20 used above.
TEST(CloseButtonGeometry, OtherwiseTheTitleBarSquareAtThatEnd) {
    const struct {
        const char* what;
        TitleBarButtons buttons;
        FrameExtents extents;
    } cases[] = {
        {"a window manager not measured", titleBarButtonsOf("Some WM"), {4, 4, 24, 4}},
        {"another theme's title height", titleBarButtonsOf("Openbox"), {1, 1, 24, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(closeButtonRect(kClient, c.extents, CloseButtonSide::Right, c.buttons),
                  (Rect{{276, 96}, {24, 24}}))
            << c.what;
        EXPECT_EQ(closeButtonRect(kClient, c.extents, CloseButtonSide::Left, c.buttons),
                  (Rect{{100, 96}, {24, 24}}))
            << c.what;
    }
}

// A top extent of 0 means no title bar, even when the other three sides have borders. The managers
// in the loop get no button although their frame has a 25-pixel title, so the name alone decides
// there.
TEST(CloseButtonGeometry, NoButtonWithoutATitleBarOrWhereTheWindowManagerDrawsNone) {
    EXPECT_EQ(closeButtonRect(kClient, {0, 0, 0, 0}, CloseButtonSide::Right, {}), std::nullopt);
    EXPECT_EQ(closeButtonRect(kClient, {4, 4, 0, 4}, CloseButtonSide::Left, {}), std::nullopt);
    for (const char* manager : {"ctwm", "twm", "i3"}) {
        EXPECT_EQ(closeButtonRect(kClient, {6, 6, 25, 6}, CloseButtonSide::Right,
                                  titleBarButtonsOf(manager)),
                  std::nullopt)
            << manager;
    }
}

// The match is exact: an unset value, an empty one and "LEFT" in capitals all count as no choice.
TEST(CloseButtonSide, TheUsersSettingOverridesOnlyWithAnEnd) {
    EXPECT_EQ(closeButtonSideFromSetting("left"), CloseButtonSide::Left);
    EXPECT_EQ(closeButtonSideFromSetting("right"), CloseButtonSide::Right);
    for (const auto setting :
         {std::optional<std::string_view>{}, std::optional<std::string_view>{"LEFT"},
          std::optional<std::string_view>{""}}) {
        EXPECT_EQ(closeButtonSideFromSetting(setting), std::nullopt);
    }
}

TEST(CloseButtonSide, EachWindowManagersOwnLayoutNotation) {
    using Side = std::optional<CloseButtonSide>;
    constexpr Side right = CloseButtonSide::Right;
    constexpr Side left = CloseButtonSide::Left;
    const struct {
        std::string_view layout;
        Side openbox;  // as Openbox's titleLayout
    } openbox[] = {{"NLIMC", right}, {"CLIMN", left}, {"NDLIM", std::nullopt}, {"C", right}};
    for (const auto& c : openbox) {
        EXPECT_EQ(sideInOpenboxTitleLayout(c.layout), c.openbox) << c.layout;
    }
    // The bar separates the left end from the right, so the side follows from where C stands
    // relative to it.
    EXPECT_EQ(sideInXfwm4ButtonLayout("O|SHMC"), right);
    EXPECT_EQ(sideInXfwm4ButtonLayout("CMH|O"), left);
    EXPECT_EQ(sideInXfwm4ButtonLayout("O|HM"), std::nullopt);
    EXPECT_EQ(sideInGnomeButtonLayout("appmenu:minimize,maximize,close"), right);
    EXPECT_EQ(sideInGnomeButtonLayout("close,minimize:"), left);
    EXPECT_EQ(sideInGnomeButtonLayout("close"), left);  // no colon: all of it at the left
    EXPECT_EQ(sideInGnomeButtonLayout("appmenu:minimize,maximize"), std::nullopt);
    // Button names are compared whole: "closed" must not pass for "close".
    EXPECT_EQ(sideInGnomeButtonLayout("menu:closed"), std::nullopt);
    // KWin keeps two strings, left buttons first and right buttons second, and X stands for close.
    // Swapping the arguments would swap the answer.
    EXPECT_EQ(sideInKWinButtons("MS", "HIAX"), right);
    EXPECT_EQ(sideInKWinButtons("XMS", "HIA"), left);
    EXPECT_EQ(sideInKWinButtons("MS", "HIA"), std::nullopt);
}

TEST(WmClass, SplitsIntoInstanceAndClass) {
    using namespace std::string_view_literals;
    // The sv suffix keeps the embedded NULs, since a view made from a plain char pointer would end
    // at the first one. Take care when adding cases: a digit from 0 to 7 right after \0 would be
    // read as part of the same octal escape.
    const std::pair<std::string_view, std::pair<std::string, std::string>> cases[] = {
        {"xterm\0XTerm\0"sv, {"xterm", "XTerm"}},
        {"\0Class\0"sv, {"", "Class"}},
        {"only"sv, {"only", ""}},
        {"a\0b"sv, {"a", "b"}},  // no final NUL: still the class
        {"a\0b\0extra\0"sv, {"a", "b"}},
        {""sv, {"", ""}},
    };
    for (const auto& [raw, expected] : cases) {
        EXPECT_EQ(splitWmClass(raw), expected) << raw;
    }
}

}  // namespace
}  // namespace wl::desktop::x11
