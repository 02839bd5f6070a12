// Pure rules of the X11 backend: where the close button is, which end of the title bar it is on,
// and how WM_CLASS splits.
#include <gtest/gtest.h>

#include "platform/desktop/x11/CloseButtonGeometry.h"
#include "platform/desktop/x11/WindowFacts.h"

namespace wl::desktop::x11 {
namespace {

using platform::Rect;

bool contains(const Rect& outer, const Rect& inner) {
    return outer.origin.x <= inner.origin.x && outer.origin.y <= inner.origin.y &&
           inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width &&
           inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height;
}

// The buttons the window managers really draw (measured), for a client at (100, 120), 200x150.
struct Case {
    const char* manager;
    FrameExtents extents;
    Rect drawnButton;  // in root coordinates
};

TEST(CloseButtonGeometry, TheTitleBarSquareHoldsTheButtonsWindowManagersDraw) {
    const Rect client{{100, 120}, {200, 150}};
    const Case cases[] = {
        // Openbox: 12x12 at frame_right-17, frame_top+4 (frame 99..301, top 100).
        {"Openbox", {1, 1, 20, 5}, {{301 - 17, 100 + 4}, {12, 12}}},
        // Xfwm4: 21x29 at frame_right-26, frame_top (frame 95..305, top 91).
        {"Xfwm4", {5, 5, 29, 5}, {{305 - 26, 91}, {21, 29}}},
    };
    for (const Case& c : cases) {
        const auto square = closeButtonRect(client, c.extents, CloseButtonSide::Right);
        ASSERT_TRUE(square) << c.manager;
        EXPECT_EQ(*square, (Rect{{300.0 - c.extents.top, 120.0 - c.extents.top},
                                 {double(c.extents.top), double(c.extents.top)}}))
            << c.manager;
        EXPECT_TRUE(contains(*square, c.drawnButton)) << c.manager;
    }
}

TEST(CloseButtonGeometry, LeftLayoutAndFramesWithoutATitleBar) {
    const Rect client{{100, 120}, {200, 150}};
    EXPECT_EQ(closeButtonRect(client, {1, 1, 20, 5}, CloseButtonSide::Left),
              (Rect{{100, 100}, {20, 20}}));
    EXPECT_EQ(closeButtonRect(client, {0, 0, 0, 0}, CloseButtonSide::Right), std::nullopt);
    EXPECT_EQ(closeButtonRect(client, {4, 4, 0, 4}, CloseButtonSide::Left), std::nullopt);
}

TEST(CloseButtonGeometry, OnlyLeftChoosesTheLeftEnd) {
    EXPECT_EQ(closeButtonSideFromSetting("left"), CloseButtonSide::Left);
    for (const auto setting :
         {std::optional<std::string_view>{}, std::optional<std::string_view>{"right"},
          std::optional<std::string_view>{"LEFT"}, std::optional<std::string_view>{""}}) {
        EXPECT_EQ(closeButtonSideFromSetting(setting), CloseButtonSide::Right);
    }
}

TEST(WmClass, SplitsIntoInstanceAndClass) {
    using namespace std::string_view_literals;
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
