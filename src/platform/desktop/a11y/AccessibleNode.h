#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/desktop/a11y/AtspiProtocol.h"

namespace wl::desktop::a11y {

// One accessible object as a search read it: its role, states and window-relative extents, and
// where it sits in the part of the tree that was read (indices into the same list).
struct AccessibleNode {
    std::string path;  // its object path in the owning application
    std::uint32_t role = 0;
    std::uint64_t states = 0;  // bit n set for AT-SPI state n (the first of GetState's two words)
    platform::Rect extents;    // relative to the origin of the frame the read started at
    int parent = -1;           // -1 for the node the read started at
    std::vector<int> children;

    bool is(atspi::Role r) const { return role == static_cast<std::uint32_t>(r); }
    bool has(atspi::State s) const { return (states >> static_cast<std::uint32_t>(s) & 1U) != 0; }
    bool isOnScreen() const {
        return has(atspi::State::Visible) && !has(atspi::State::Defunct) &&
               extents.size.width > 0 && extents.size.height > 0;
    }
};

// Turns GetState's answer (a list of 32-bit words, bit n of word w for state 32w + n) into bits.
std::uint64_t stateBits(const std::vector<std::uint32_t>& words);

}  // namespace wl::desktop::a11y
