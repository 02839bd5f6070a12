#pragma once

#include <cstdint>

namespace wl::platform {

// A process identifier as the desktop reports it.
using Pid = std::int32_t;

}  // namespace wl::platform
