#pragma once

#include <string>
#include <string_view>

#include "platform/Geometry.h"

namespace wl::core {

// A name from another program, made safe to print: C0 and C1 controls, DEL and bytes that are
// not valid UTF-8 are written as visible escapes (\x1b, \xc2\x9b); everything else is unchanged.
std::string printableName(std::string_view name);

// The shortest decimal that reads back to the same double, always with a fractional part.
// Ordinary magnitudes (1e-4 <= |x| < 1e16, and zero) are written positionally ("12.0", "875.5",
// "-3.0", "1000000.0", "0.30000000000000004"); others in exponent form as std::to_chars writes it
// ("1e+300", "5e-324"). NaN and infinities read "nan", "inf", "-inf".
std::string formatCoordinate(double value);

// "(x, y)" with both coordinates as formatCoordinate writes them.
std::string formatPoint(platform::Point point);

}  // namespace wl::core
