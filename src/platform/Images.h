#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Geometry.h"

namespace wl::platform {

// An image the backend can draw. Its display size can be set on the image object itself.
class Image {
public:
    virtual ~Image() = default;
    // A short human-readable identity ("enable", or the path an icon was asked for), for logs
    // and test transcripts.
    virtual std::string description() const = 0;
    virtual Size size() const = 0;
    virtual void setSize(Size size) = 0;
};
using ImageRef = std::shared_ptr<Image>;

// The application's own named image resources.
class Images {
public:
    virtual ~Images() = default;
    // The image with this resource name, or null when there is none.
    virtual ImageRef imageNamed(std::string_view name) = 0;
};

}  // namespace wl::platform
