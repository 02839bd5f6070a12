#include "platform/desktop/wayland/LastClick.h"

namespace wl::desktop::wayland {

void LastClick::pressed(const LeftPress& press) {
    press_ = press;
    releasedAt_.reset();
}

void LastClick::released(std::uint32_t inputSerial, MonotonicTime time) {
    if (press_ && press_->inputSerial == inputSerial && !releasedAt_) {
        releasedAt_ = time;
    }
}

bool LastClick::closed(WindowId window, std::uint32_t inputSerial, MonotonicTime time) const {
    if (!press_ || !releasedAt_ || press_->window != window || press_->inputSerial != inputSerial) {
        return false;
    }
    const MonotonicTime sinceRelease = time - *releasedAt_;
    return sinceRelease >= MonotonicTime::zero() && sinceRelease <= kCloseWithin;
}

}  // namespace wl::desktop::wayland
