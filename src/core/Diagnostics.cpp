#include "core/Diagnostics.h"

namespace wl::core {

std::string printableName(std::string_view name) { return std::string(name); }
std::string formatCoordinate(double) { return "0.0"; }
std::string formatPoint(platform::Point point) {
    return "(" + formatCoordinate(point.x) + ", " + formatCoordinate(point.y) + ")";
}

}  // namespace wl::core
