#include "platform/desktop/wayland/LastClick.h"

#include <vector>

#include "platform/desktop/x11/CloseJudgement.h"
#include "platform/desktop/x11/CloseNotifications.h"

namespace wl::desktop::wayland {

namespace {

constexpr std::uint8_t kPrimaryButton = 1;

// The rule's clock: wrapping milliseconds, of which only differences count.
std::uint32_t milliseconds(MonotonicTime time) {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(time).count());
}

x11::StreamEvent input(x11::StreamEvent::Kind kind, MonotonicTime time) {
    x11::StreamEvent event;
    event.kind = kind;
    event.time = milliseconds(time);
    event.button = kind == x11::StreamEvent::Kind::OtherPress ? 0 : kPrimaryButton;
    return event;
}

}  // namespace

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
    // Unlike an X server's, the Shell's presses say which window they went to.
    if (!press_ || press_->window != window) {
        return false;
    }
    using Kind = x11::StreamEvent::Kind;
    std::vector<x11::StreamEvent> history{input(Kind::ButtonPress, press_->time)};
    if (releasedAt_) {
        history.push_back(input(Kind::ButtonRelease, *releasedAt_));
    }
    if (inputSerial != press_->inputSerial) {
        // Something was pressed since; the Shell does not say what, only that it came later.
        history.push_back(input(Kind::OtherPress, time));
    }
    x11::DepartedWindow departed;
    departed.goneBy = milliseconds(time);
    return x11::closedByLeftClick(history, departed, x11::CloseEvidence::WindowGone,
                                  x11::kCloseByButtonBounds);
}

}  // namespace wl::desktop::wayland
