#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Fixture.h"

namespace wl::test {

// A launched application that tracks, with closing switched on, on a 1440 x 900 screen. Tests add
// their applications first, then start tracking; lines() then holds only what tracking wrote.
class CloseWatchFixture : public SimFixture {
protected:
    // Close buttons in top-left-origin coordinates; with H = 900 this one spans x 100..112 and
    // y 838..850 in click coordinates.
    static constexpr platform::Rect kButton{{100, 50}, {12, 12}};
    static constexpr platform::Point kInside{106, 844};

    struct Launched {
        platform::Pid pid;
        sim::WindowId window;
    };

    Launched launchWithWindow(std::optional<std::string> name, platform::Rect button = kButton) {
        const platform::Pid pid = desktop.launchApplication(std::move(name));
        return {pid, desktop.addWindow(pid, button)};
    }

    void startTracking() {
        desktop.setDefault("isEnabled", {true});
        desktop.setTrusted(true);
        launch();
        desktop.waitForRemoteCompletions();
        desktop.runUntilIdle();
        desktop.takeOutputLines();
        // Tracking starts at 1 s; the permission watch confirms the switch at 2 s.
        desktop.advance(2.0);
    }

    // The user presses at `click`, then the window's close button reports its change.
    void closeWithPressAt(platform::Point click, sim::WindowId window) {
        desktop.press(click);
        desktop.closeButtonValueChanged(window);
        desktop.runUntilIdle();
    }

    std::vector<std::string> linesStartingWith(std::string_view prefix) const {
        std::vector<std::string> found;
        std::copy_if(lines().begin(), lines().end(), std::back_inserter(found),
                     [prefix](const std::string& line) { return line.starts_with(prefix); });
        return found;
    }

    static std::string observing(std::string_view name) {
        return "DEBUG: Observing close button for app '" + std::string(name) + "'";
    }
};

}  // namespace wl::test
