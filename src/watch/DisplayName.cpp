/*
 * Replaces only an absent localized name; an empty one passes through.
 */
#include "watch/DisplayName.h"

namespace wl::watch {

std::string displayName(const platform::RunningApplication& app) {
    return app.localizedName().value_or("Unknown");
}

}  // namespace wl::watch
