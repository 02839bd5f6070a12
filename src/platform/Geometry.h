#pragma once

namespace wl::platform {

// Screen points. Which origin a value uses is said where it is passed.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Accessibility reports positions with the origin at the top-left of the primary screen and y
// growing downwards; clicks are reported with the origin at the bottom-left and y growing
// upwards. This is the one place that turns one into the other, for a screen of the given height.
constexpr Point flipVertically(Point p, double referenceHeight) {
    return Point{p.x, referenceHeight - p.y};
}

}  // namespace wl::platform
