#pragma once

#include <functional>
#include <optional>

#include "platform/Application.h"

namespace wl::desktop::qt {

// The shared application object on Qt's event loop. The QGuiApplication (or QApplication) must
// exist before this object and outlive it; it is created by the program's entry.
class QtApplication final : public platform::Application {
public:
    QtApplication() = default;

    // Calls `didFinishLaunching` from inside the event loop, then runs the loop until terminate()
    // or terminateWithStatus(). Returns the exit status.
    int run(std::function<void()> didFinishLaunching) override;
    // Accessory: the process lives in the tray; closing its last window (an alert) must not end it.
    void setActivationPolicy(platform::ActivationPolicy policy) override;
    void terminate() override;
    platform::Pid ownProcessIdentifier() const override;

    // Ends the loop with a non-zero status: the platform lost something it cannot live without.
    // Before run() it makes run() return the status at once.
    void terminateWithStatus(int status);

private:
    bool running_ = false;
    std::optional<int> exitRequested_;
};

}  // namespace wl::desktop::qt
