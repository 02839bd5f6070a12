#pragma once

#include <cstdlib>
#include <memory>

namespace wl::desktop::x11 {

// xcb hands out replies, events and errors allocated with malloc; the caller frees them.
struct FreeWithFree {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeWithFree>;

}  // namespace wl::desktop::x11
