/*
 * Picks a window's close button by geometry and roles alone, and picks the top-level accessible
 * that belongs to a surface of a given size. findCloseButton treats each node with children as a
 * possible controls group, filters it by role and by height in the title band, makes a candidate
 * of its outermost button and keeps the best candidate. Nodes refer to each other by index into
 * the passed vector, and the results are such indices too, so they hold for that vector only.
 */
#include "platform/desktop/a11y/TitleBarControls.h"

#include <algorithm>
#include <cmath>

namespace wl::desktop::a11y {

namespace {

using atspi::Role;

// Title bars are at most about 50 pixels high; a client-side shadow above adds up to about 30.
constexpr double kTitleBandLimit = 100;
// The widest client-side shadow a toolkit draws, on any side, with room to spare.
constexpr double kShadowLimit = 128;

bool isToplevel(const AccessibleNode& node) {
    return node.is(Role::Frame) || node.is(Role::Window) || node.is(Role::Dialog);
}

double centerY(const platform::Rect& r) {
    return r.origin.y + r.size.height / 2;
}

double centerX(const platform::Rect& r) {
    return r.origin.x + r.size.width / 2;
}

// A window control: a push button on screen in the title band, with no content of its own but an
// icon (an application's buttons carry a label, or sit outside the controls group).
bool isWindowControl(const std::vector<AccessibleNode>& tree, const AccessibleNode& node,
                     double band) {
    // The centre is measured from the frame's top, so extents must already be relative to the
    // frame: a button at y 10 and 30 high has its centre at 25. A button without children passes
    // the test below, since all_of is true for an empty range.
    if (!node.is(Role::PushButton) || !node.isOnScreen() || centerY(node.extents) >= band) {
        return false;
    }
    return std::all_of(node.children.begin(), node.children.end(), [&](int child) {
        const AccessibleNode& c = tree[static_cast<std::size_t>(child)];
        return c.is(Role::Image) || c.is(Role::Icon) || !c.isOnScreen();
    });
}

// Whether everything on screen in `group` is a button, a separator or an icon: the shape of the
// toolkit's window controls, never of an application's own header-bar content.
bool holdsOnlyControls(const std::vector<AccessibleNode>& tree, const AccessibleNode& group) {
    return std::all_of(group.children.begin(), group.children.end(), [&](int child) {
        const AccessibleNode& c = tree[static_cast<std::size_t>(child)];
        return !c.isOnScreen() || c.is(Role::PushButton) || c.is(Role::ToggleButton) ||
               c.is(Role::PushButtonMenu) || c.is(Role::Separator) || c.is(Role::Image) ||
               c.is(Role::Icon);
    });
}

struct Candidate {
    int button = -1;
    double edgeDistance = 0;
    std::size_t groupSize = 0;
    bool rightEnd = false;
};

// Distances within 2 of each other count as equal: 6 against 8 falls through to the group size, 6
// against 9 goes to the nearer button. A full tie gives false both ways, so the candidate found
// earlier stays.
bool preferred(const Candidate& a, const Candidate& b) {
    if (std::abs(a.edgeDistance - b.edgeDistance) > 2) {
        return a.edgeDistance < b.edgeDistance;
    }
    if (a.groupSize != b.groupSize) {
        return a.groupSize > b.groupSize;
    }
    return a.rightEnd && !b.rightEnd;
}

}  // namespace

std::uint64_t stateBits(const std::vector<std::uint32_t>& words) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < words.size() && i < 2; ++i) {
        // The first word fills the low 32 bits: {1, 2} gives 0x200000001. Widening comes before
        // the shift, since shifting a 32-bit value by 32 is undefined.
        bits |= std::uint64_t(words[i]) << (32 * i);
    }
    return bits;
}

double titleBandHeight(platform::Size frame) {
    // A frame 600 high gets the full 100, one 120 high only 60, so buttons in the lower half of a
    // small dialog stay out.
    return std::min(kTitleBandLimit, frame.height / 2);
}

bool mayHoldTitleBarControls(const AccessibleNode& node, platform::Size frame) {
    // Tests the top edge, not the centre as isWindowControl does: a panel as tall as the window
    // must still be opened to reach the title bar inside it.
    return node.isOnScreen() && node.extents.origin.y < titleBandHeight(frame);
}

std::optional<int> findCloseButton(const std::vector<AccessibleNode>& tree) {
    if (tree.empty()) {
        return std::nullopt;
    }
    const platform::Size frame = tree.front().extents.size;
    const double band = titleBandHeight(frame);
    std::optional<Candidate> best;
    for (const AccessibleNode& group : tree) {
        if (group.children.empty() || !holdsOnlyControls(tree, group)) {
            continue;
        }
        std::vector<int> controls;
        for (const int child : group.children) {
            if (isWindowControl(tree, tree[static_cast<std::size_t>(child)], band)) {
                controls.push_back(child);
            }
        }
        if (controls.empty()) {
            continue;
        }
        const auto at = [&](int index) -> const platform::Rect& {
            return tree[static_cast<std::size_t>(index)].extents;
        };
        Candidate candidate;
        candidate.groupSize = controls.size();
        candidate.rightEnd = centerX(group.extents) > frame.width / 2;
        if (candidate.rightEnd) {
            candidate.button =
                *std::max_element(controls.begin(), controls.end(),
                                  [&](int a, int b) { return centerX(at(a)) < centerX(at(b)); });
            const platform::Rect& r = at(candidate.button);
            // In a frame 800 wide, a button at x 760 and 30 wide ends at 790, so its distance is
            // 10. At the left end the button's x is the distance itself.
            candidate.edgeDistance = frame.width - (r.origin.x + r.size.width);
        } else {
            candidate.button =
                *std::min_element(controls.begin(), controls.end(),
                                  [&](int a, int b) { return centerX(at(a)) < centerX(at(b)); });
            candidate.edgeDistance = at(candidate.button).origin.x;
        }
        if (!best || preferred(candidate, *best)) {
            best = candidate;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return best->button;
}

std::optional<int> matchFrame(const std::vector<AccessibleNode>& toplevels,
                              platform::Size surface) {
    std::vector<int> fitting;
    std::vector<int> exact;
    for (std::size_t i = 0; i < toplevels.size(); ++i) {
        const AccessibleNode& node = toplevels[i];
        if (!isToplevel(node) || !node.isOnScreen()) {
            continue;
        }
        // A shadow may add up to 256 to each dimension, both sides together: an 800 by 600 frame
        // fits an 852 by 652 surface. A frame smaller in just one dimension goes into neither
        // list.
        const platform::Size size = node.extents.size;
        if (size == surface) {
            exact.push_back(static_cast<int>(i));
        } else if (size.width < surface.width && size.height < surface.height &&
                   surface.width - size.width <= 2 * kShadowLimit &&
                   surface.height - size.height <= 2 * kShadowLimit) {
            fitting.push_back(static_cast<int>(i));
        }
    }
    // Two exact matches give none, even beside a single fitting one.
    if (exact.size() == 1) {
        return exact.front();
    }
    if (exact.empty() && fitting.size() == 1) {
        return fitting.front();
    }
    return std::nullopt;
}

}  // namespace wl::desktop::a11y
