#pragma once

#include <string_view>

#include "platform/Images.h"

namespace wl::desktop::qt {

// The application's own images ("enable", "disable", "blacklist"), shipped as resources: pictures
// of their drawings at the sizes trays and menus ask for.
class QtImages : public platform::Images {
public:
    QtImages();
    // Null for a name that has no resource. Each call gives a fresh image, so a size set on one
    // never changes another.
    platform::ImageRef imageNamed(std::string_view name) override;
};

}  // namespace wl::desktop::qt
