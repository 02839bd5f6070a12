#include "app/AppDelegate.h"

namespace wl::app {

namespace {
constexpr double kLaunchTrustInterval = 1.0;
}  // namespace

AppDelegate* AppDelegate::shared = nullptr;

AppDelegate::AppDelegate(platform::Platform& platform) : platform_(platform) {}

AppDelegate::~AppDelegate() {
    // The contexts die with their registrations, so their sources must leave the run loop first:
    // a callback must never find a context that is gone.
    cleanupObservers();
    if (shared == this) {
        shared = nullptr;
    }
}

void AppDelegate::applicationDidFinishLaunching() {
    shared = this;
    platform_.application().setActivationPolicy(platform::ActivationPolicy::Accessory);
    // Only shows the prompt; whether trust is there is asked again before any use.
    platform_.accessibility().isProcessTrustedWithOptions(platform::TrustPrompt::ShowPrompt);
    permissions = std::make_unique<system::Permission>(platform_);
    permissions->enableLaunchAtStartup();
    menu = std::make_unique<core::Menu>(platform_);
    scheduleLaunchTrustTimer();
    readMainScreenSize();
    // Close-button rectangles are converted with the screen height, so a resized or replaced
    // screen must not leave a stale height behind.
    screenChangeObserver_ =
        platform_.screens().addScreenChangeObserver([this] { readMainScreenSize(); });
}

// Tracking needs trust, which may be granted only later. The first tick comes one interval after
// launch, so tracking never starts during launch itself, and the timer ends at the tick that
// starts it: tracking starts once.
void AppDelegate::scheduleLaunchTrustTimer() {
    std::weak_ptr<const bool> alive = alive_;
    platform_.runLoop().scheduleTimer(kLaunchTrustInterval, platform::TimerRepeat::Repeating,
                                      [this, alive](platform::Timer& timer) {
                                          if (alive.expired()) {
                                              timer.invalidate();
                                              return;
                                          }
                                          if (!platform_.accessibility().isProcessTrusted()) {
                                              return;
                                          }
                                          timer.invalidate();
                                          observeActiveApplications();
                                      });
}

void AppDelegate::readMainScreenSize() {
    const auto frame = platform_.screens().mainScreenFrame();
    screen = frame ? frame->size : platform::Size{0, 0};
}

void AppDelegate::writeLine(const std::string& line) {
    platform_.output().writeLine(line);
}

}  // namespace wl::app
