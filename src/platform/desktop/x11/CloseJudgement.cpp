#include "platform/desktop/x11/CloseJudgement.h"

#include <algorithm>

namespace wl::desktop::x11 {

namespace {

constexpr std::uint8_t kLeftButton = 1;

// Differences of wrapping millisecond clocks.
std::uint32_t elapsed(std::uint32_t from, std::uint32_t to) {
    return to - from;
}

bool isLeft(const StreamEvent& event, StreamEvent::Kind kind) {
    return event.kind == kind && event.button == kLeftButton;
}

// What the requests after the release say about this window.
enum class RequestFinding { None, FromWindowManager, FromAnotherProgram };

RequestFinding requestAbout(const StreamEvent& event, const DepartedWindow& window,
                            std::uint32_t resourceBaseOfTarget) {
    const bool fromWindowManager =
        window.windowManagerBase == 0 || event.senderBase == window.windowManagerBase;
    switch (event.kind) {
        case StreamEvent::Kind::CloseRequest:
            // The window manager closes on its own authority; a program asking it to is not the
            // user's click on a button.
            return event.target == window.id ? RequestFinding::FromAnotherProgram
                                             : RequestFinding::None;
        case StreamEvent::Kind::DeleteRequest:
            if (event.target != window.id) {
                return RequestFinding::None;
            }
            return fromWindowManager ? RequestFinding::FromWindowManager
                                     : RequestFinding::FromAnotherProgram;
        case StreamEvent::Kind::KillRequest:
            if (resourceBaseOfTarget != window.clientBase) {
                return RequestFinding::None;
            }
            return fromWindowManager ? RequestFinding::FromWindowManager
                                     : RequestFinding::FromAnotherProgram;
        default:
            return RequestFinding::None;
    }
}

// When the window went: its first removal after the release where the stream shows it, so that
// how late this process heard of it (a busy desktop) does not count against the click.
template <typename Iterator>
std::uint32_t goneAt(std::span<const StreamEvent> history, Iterator release,
                     const DepartedWindow& window) {
    const auto removal = std::find_if(release.base(), history.end(), [&](const StreamEvent& e) {
        return e.kind == StreamEvent::Kind::WindowRemoval && e.target == window.id;
    });
    return removal != history.end() ? removal->time : window.goneBy;
}

}  // namespace

bool closedByLeftClick(std::span<const StreamEvent> history, const DepartedWindow& window,
                       CloseEvidence evidence, const CloseBounds& bounds) {
    const auto lastInput = std::find_if(history.rbegin(), history.rend(),
                                        [](const StreamEvent& e) { return e.isUserInput(); });
    if (lastInput == history.rend() || !isLeft(*lastInput, StreamEvent::Kind::ButtonRelease)) {
        return false;
    }
    const auto inputBefore = std::find_if(std::next(lastInput), history.rend(),
                                          [](const StreamEvent& e) { return e.isUserInput(); });
    if (inputBefore == history.rend() || !isLeft(*inputBefore, StreamEvent::Kind::ButtonPress)) {
        return false;
    }
    const std::uint32_t release = lastInput->time;
    if (elapsed(release, goneAt(history, lastInput, window)) > bounds.close) {
        return false;
    }
    bool windowManagerAsked = false;
    for (auto it = history.rbegin(); it != lastInput; ++it) {
        switch (requestAbout(*it, window, it->target & ~window.resourceMask)) {
            case RequestFinding::FromAnotherProgram:
                return false;
            case RequestFinding::FromWindowManager:
                windowManagerAsked = windowManagerAsked ||
                                     elapsed(release, it->time) <= bounds.windowManagerReaction;
                break;
            case RequestFinding::None:
                break;
        }
    }
    return evidence == CloseEvidence::WindowGone || windowManagerAsked;
}

}  // namespace wl::desktop::x11
