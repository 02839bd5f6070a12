// The reader's pure rules: which button of a title bar is the close button, which top-level
// accessible is the window asked for, and where its frame lies in the surface. Trees are the ones
// GTK 3.24 and GTK 4.8 report (measured), with the layouts and the application buttons that a
// title bar can hold.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/desktop/a11y/CloseButtonLocation.h"
#include "platform/desktop/a11y/TitleBarControls.h"

namespace wl::desktop::a11y {
namespace {

using atspi::Role;
using atspi::State;

// The enumerator is the bit's index, not a mask. The shift is done in 64 bits so that states
// numbered 32 and above keep their place; an index of 64 or more would be undefined.
constexpr std::uint64_t bit(State s) {
    return std::uint64_t(1) << static_cast<std::uint32_t>(s);
}
// Both states together. The GTK 4 tree below gives everything under its frame Visible alone, so
// the search has to accept a button that lacks Showing.
constexpr std::uint64_t kShown = bit(State::Visible) | bit(State::Showing);
constexpr std::uint64_t kHidden = 0;

// Builds a tree by parent index, in the order a search reads it.
class Tree {
public:
    // The parent must have been added already, because its child list is extended here; -1 makes a
    // top-level node. Children keep the order of the calls, and the returned index is what later
    // calls pass as `parent`.
    int add(int parent, Role role, platform::Rect extents, std::uint64_t states = kShown,
            const std::string& name = {}) {
        AccessibleNode node;
        // An unnamed node takes its index as its path, so the third one added is "/2" and cannot
        // be mistaken for an expected "/close".
        node.path = name.empty() ? "/" + std::to_string(nodes_.size()) : "/" + name;
        node.role = static_cast<std::uint32_t>(role);
        node.states = states;
        node.extents = extents;
        node.parent = parent;
        // Taken before the push, when the size is still the position the new node will get.
        const int index = static_cast<int>(nodes_.size());
        if (parent >= 0) {
            nodes_[static_cast<std::size_t>(parent)].children.push_back(index);
        }
        nodes_.push_back(node);
        return index;
    }
    const std::vector<AccessibleNode>& nodes() const { return nodes_; }
    // Gives the path rather than the index, so that cases can name the button they expect. Paths
    // start with a slash, so "none" cannot collide with one.
    std::string closeButton() const {
        const auto found = findCloseButton(nodes_);
        return found ? nodes_[static_cast<std::size_t>(*found)].path : "none";
    }

private:
    std::vector<AccessibleNode> nodes_;
};

platform::Rect rect(double x, double y, double w, double h) {
    return {{x, y}, {w, h}};
}

// GTK 3.24 with a header bar, 370x276 surface: frame -> panel (header bar) -> filler (controls).
Tree gtk3(const std::vector<std::string>& leftControls,
          const std::vector<std::string>& rightControls, bool appButtonAtEnd = false) {
    Tree t;
    const int frame = t.add(-1, Role::Frame, rect(0, 0, 370, 276));
    const int header = t.add(frame, Role::Panel, rect(5, 5, 360, 46));
    // `right` counts only for a group at the right end; a left group starts at 10. Three names
    // with `right` 360 give a width of 120 and a left edge of 240, so the buttons start at 240,
    // 280 and 320 and the last ends at 354.
    const auto controls = [&](double right, const std::vector<std::string>& names, bool rightEnd) {
        const double width = 40.0 * double(names.size());
        const double left = rightEnd ? right - width : 10;
        const int box = t.add(header, Role::Filler, rect(left, 4, width, 46));
        // The hidden separator is the box's first child and lies far outside the frame, so neither
        // "first child" nor the children's combined bounds describes the group.
        t.add(box, Role::Separator, rect(-2147483648.0, -2147483648.0, 1, 1), kHidden);
        for (std::size_t i = 0; i < names.size(); ++i) {
            t.add(box, Role::PushButton, rect(left + 40.0 * double(i), 12, 34, 30), kShown,
                  names[i]);
        }
    };
    // The right group is added before the title and the left group after it, so child order does
    // not follow screen order. In a split layout the search meets the right-hand box first.
    if (!rightControls.empty()) {
        controls(360, rightControls, true);
    }
    // Sits directly in the header instead of in a filler box and has no label child, so its place
    // in the tree tells it apart from the window controls.
    if (appButtonAtEnd) {
        t.add(header, Role::PushButton, rect(200, 4, 68, 46), kShown, "done");
    }
    const int title = t.add(header, Role::Filler, rect(120, 18, 100, 17));
    t.add(title, Role::Label, rect(120, 18, 100, 17));
    if (!leftControls.empty()) {
        controls(0, leftControls, false);
    }
    t.add(frame, Role::Label, rect(5, 51, 360, 220));
    return t;
}

// GTK 4.8, 350x210 frame: the controls are panels deep; buttons report their icon's bounds; an
// application's button carries a label child.
Tree gtk4(const std::vector<std::string>& rightControls, bool appButtonAtEnd) {
    Tree t;
    const int frame = t.add(-1, Role::Frame, rect(0, 0, 350, 210));
    t.add(frame, Role::Label, rect(0, 46, 350, 164), bit(State::Visible));
    const int outer = t.add(frame, Role::Panel, rect(5, -1, 340, 46), bit(State::Visible));
    const int middle = t.add(outer, Role::Panel, rect(5, -1, 340, 46), bit(State::Visible));
    const int center = t.add(middle, Role::Panel, rect(5, -1, 340, 46), bit(State::Visible));
    t.add(center, Role::Panel, rect(5, -1, 0, 46), bit(State::Visible));  // empty start controls
    t.add(center, Role::Label, rect(103, 14, 103, 16), bit(State::Visible));
    const int end = t.add(center, Role::Panel, rect(224, -1, 121, 46), bit(State::Visible));
    // Shares the end panel with the controls' box and comes before it. Its label child marks it as
    // the application's own.
    if (appButtonAtEnd) {
        const int done =
            t.add(end, Role::PushButton, rect(247, 10, 34, 24), bit(State::Visible), "done");
        t.add(done, Role::Label, rect(247, 10, 34, 24), bit(State::Visible));
    }
    // Added even when there are no controls, so that the search also meets an empty box.
    const int box = t.add(end, Role::Panel, rect(231, -1, 114, 46), bit(State::Visible));
    for (std::size_t i = 0; i < rightControls.size(); ++i) {
        // Three controls put their icons at x 240, 280 and 320, each 16 wide. The last is the
        // rectangle that the placement test at the end of the file starts from.
        t.add(box, Role::PushButton, rect(240 + 40.0 * double(i), 14, 16, 16), bit(State::Visible),
              rightControls[i]);
    }
    return t;
}

// Outermost means nearest the window's edge: the last button of a right-hand group (x 320) but the
// first of a left-hand one (x 10). Names reach the tree only as paths, which serve to check the
// result.
TEST(CloseButtonRule, IsTheOutermostWindowControlWhateverTheNames) {
    struct Case {
        const char* what;
        Tree tree;
        std::string expected;
    };
    // In the split case the left group has two buttons and the right one has one, so the larger
    // group wins and its outer button is the answer. With only the application's button present,
    // the result must be empty rather than the nearest push button.
    const Case cases[] = {
        {"GTK 3, controls on the right", gtk3({}, {"min", "max", "close"}), "/close"},
        {"GTK 3, translated names play no part",
         gtk3({}, {"Minimieren", "Maximieren", "Schließen"}), "/Schließen"},
        {"GTK 3, controls on the left", gtk3({"close", "min", "max"}, {}), "/close"},
        {"GTK 3, close alone (GNOME's appmenu:close)", gtk3({}, {"close"}), "/close"},
        {"GTK 3, split layout: the larger group", gtk3({"close", "min"}, {"max"}), "/close"},
        {"GTK 3, an application's button at the end is no control",
         gtk3({}, {"min", "max", "close"}, true), "/close"},
        {"GTK 4, controls on the right", gtk4({"min", "max", "close"}, false), "/close"},
        {"GTK 4, a labelled application button next to them", gtk4({"min", "max", "close"}, true),
         "/close"},
        {"GTK 4, only the application's button", gtk4({}, true), "none"},
        {"no title bar at all", gtk3({}, {}), "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.tree.closeButton(), c.expected) << c.what;
    }
}

// Each button fails for one reason alone, so dropping any single check would make the result
// differ from "none".
TEST(CloseButtonRule, SkipsButtonsThatAreHiddenEmptyOrBelowTheTitleBar) {
    Tree t;
    const int frame = t.add(-1, Role::Frame, rect(0, 0, 400, 300));
    // Qt keeps zero-size, invisible "Close" buttons in its trees.
    const int hiddenBox = t.add(frame, Role::Panel, rect(0, 0, 400, 40));
    // Marked as shown, so only its zero size can rule it out.
    t.add(hiddenBox, Role::PushButton, rect(0, 0, 0, 0), kShown, "zero");
    // Has a usable size and lies within the top panel, so only its states can rule it out.
    t.add(hiddenBox, Role::PushButton, rect(360, 5, 30, 30), kHidden, "invisible");
    // A toolbar of icon buttons further down the window is not the title bar.
    const int toolbar = t.add(frame, Role::Panel, rect(0, 150, 400, 40));
    // Shown and of normal size; only its position, 155 down a window 300 high, can rule it out.
    t.add(toolbar, Role::PushButton, rect(360, 155, 30, 30), kShown, "toolbar");
    EXPECT_EQ(t.closeButton(), "none");
}

TEST(FrameMatch, PicksTheOneVisibleToplevelThatFitsTheSurface) {
    struct Case {
        const char* what;
        std::vector<std::pair<Role, platform::Rect>> toplevels;
        // Runs parallel to `toplevels` and is indexed with it, so both need the same length.
        std::vector<std::uint64_t> states;
        platform::Size surface;
        // The position in `toplevels`, which is also the node index because the tree holds nothing
        // else.
        std::optional<int> expected;
    };
    // An exact size beats a looser fit, but two loose fits cancel out: 310x205 is closer to
    // 370x276 than 300x200 is, and still neither is chosen.
    const Case cases[] = {
        {"GTK 3: the frame is the whole surface",
         {{Role::Frame, rect(0, 0, 370, 276)}},
         {kShown},
         {370, 276},
         0},
        {"GTK 4: the frame lies inside the shadow",
         {{Role::Frame, rect(0, 0, 350, 210)}},
         {kShown},
         {360, 220},
         0},
        {"a hidden window of the same application is not it",
         {{Role::Frame, rect(0, 0, 370, 276)}, {Role::Frame, rect(0, 0, 370, 276)}},
         {kHidden, kShown},
         {370, 276},
         1},
        {"the exact size wins over one that merely fits",
         {{Role::Frame, rect(0, 0, 300, 200)}, {Role::Dialog, rect(0, 0, 370, 276)}},
         {kShown, kShown},
         {370, 276},
         1},
        {"two that fit equally well: none",
         {{Role::Frame, rect(0, 0, 300, 200)}, {Role::Frame, rect(0, 0, 310, 205)}},
         {kShown, kShown},
         {370, 276},
         std::nullopt},
        {"larger than the surface: another window",
         {{Role::Frame, rect(0, 0, 800, 600)}},
         {kShown},
         {370, 276},
         std::nullopt},
        {"a popup or a label is no window",
         {{Role::Label, rect(0, 0, 370, 276)}},
         {kShown},
         {370, 276},
         std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case keeps the indices starting at 0.
        Tree t;
        for (std::size_t i = 0; i < c.toplevels.size(); ++i) {
            t.add(-1, c.toplevels[i].first, c.toplevels[i].second, c.states[i]);
        }
        EXPECT_EQ(matchFrame(t.nodes(), c.surface), c.expected) << c.what;
    }
}

// A reported shadow is used only if it accounts for the whole difference in size; otherwise the
// difference must split into one equal border.
TEST(FramePlacement, FromTheShadowTheToolkitReportsOrAnEqualMargin) {
    struct Case {
        const char* what;
        platform::Size surface;
        platform::Size frame;
        std::optional<Insets> shadow;
        std::optional<platform::Point> expected;
    };
    // The insets read left, right, top, bottom: 350+30+30 is 410 and 210+23+37 is 270, so the
    // origin is (30, 23). Against a 360x220 surface the same insets do not add up, and halving the
    // difference of 10 gives (5, 5). After the resize the halves would be 75 and 45, which is no
    // equal border, so there is no origin.
    const Case cases[] = {
        {"same size: at the surface's origin",
         {370, 276},
         {370, 276},
         std::nullopt,
         platform::Point{0, 0}},
        {"_GTK_FRAME_EXTENTS, deeper below than above",
         {410, 270},
         {350, 210},
         Insets{30, 30, 23, 37},
         platform::Point{30, 23}},
        {"no shadow property: an equal border all round",
         {360, 220},
         {350, 210},
         std::nullopt,
         platform::Point{5, 5}},
        {"a stale shadow property falls back to the equal border",
         {360, 220},
         {350, 210},
         Insets{30, 30, 23, 37},
         platform::Point{5, 5}},
        {"a frame read before a resize fits no way",
         {500, 300},
         {350, 210},
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frameOriginInSurface(c.surface, c.frame, c.shadow), c.expected) << c.what;
    }
    // The button is stored relative to its frame, so the frame's origin is added: (320, 14) plus
    // (5, 5) gives (325, 19), and the size stays as it was.
    const CloseButtonLocation gtk4{rect(320, 14, 16, 16), {350, 210}};
    EXPECT_EQ(buttonInSurface(gtk4, {360, 220}, std::nullopt), rect(325, 19, 16, 16));
}

}  // namespace
}  // namespace wl::desktop::a11y
