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
    if (closeButtons_) {
        closeButtons_->cleanupObservers();
    }
    if (shared == this) {
        shared = nullptr;
    }
}

void AppDelegate::applicationDidFinishLaunching() {
    shared = this;
    platform_.application().setActivationPolicy(platform::ActivationPolicy::Accessory);
    // Only shows the prompt; whether trust is there is asked again before any use.
    platform_.accessibility().isProcessTrustedWithOptions(platform::TrustPrompt::ShowPrompt);
    permissions.writable() = std::make_unique<system::Permission>(
        platform_.bundle(), platform_.loginItems(), platform_.output());
    (*permissions)->enableLaunchAtStartup();
    menu.writable() = std::make_unique<core::Menu>(platform_);
    startWatchingComponents(**menu);
    scheduleLaunchTrustTimer();
    readMainScreenSize();
    // Close-button rectangles are converted with the screen height, so a resized or replaced
    // screen must not leave a stale height behind.
    screenChangeObserver_ =
        platform_.screens().addScreenChangeObserver([this] { readMainScreenSize(); });
}

// The watching reaches the controller only through the questions it may ask, so it is built once
// the controller exists. Building it registers nothing: tracking starts with the trust timer.
void AppDelegate::startWatchingComponents(watch::Controller& controller) {
    closeButtons_.emplace(observers.writable(), *clickLocation, *screen, controller,
                          &AppDelegate::buttonCallback, platform_.accessibility(),
                          platform_.workspace(), platform_.runLoop(), platform_.application(),
                          platform_.output());
    tracking_.emplace(clickLocation.writable(), processId, *closeButtons_, controller,
                      platform_.accessibility(), platform_.workspace(), platform_.eventMonitor(),
                      platform_.runLoop(), platform_.output());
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
    screen.writable() = frame ? frame->size : platform::Size{0, 0};
}

void AppDelegate::monitorAllApps() {
    closeButtons_->monitorAllApps();
}

void AppDelegate::observeApplicationWindows(const platform::RunningApplicationRef& app) {
    closeButtons_->observeApplicationWindows(app);
}

void AppDelegate::observeAllWindows(const platform::ElementRef& appElement,
                                    const std::string& appName) {
    closeButtons_->observeAllWindows(appElement, appName);
}

void AppDelegate::observeButton(const platform::ElementRef& window, const std::string& appName) {
    closeButtons_->observeButton(window, appName);
}

void AppDelegate::cleanupObservers() {
    closeButtons_->cleanupObservers();
}

void AppDelegate::buttonCallback(platform::Observer&, const platform::ElementRef&, std::string_view,
                                 void* context) {
    // Sources leave the run loop before the delegate goes, so this is only a safety net.
    if (shared == nullptr || !shared->closeButtons_) {
        return;
    }
    shared->closeButtons_->handleCloseClick(static_cast<const watch::CloseButtonContext*>(context));
}

void AppDelegate::observeActiveApplications() {
    tracking_->observeActiveApplications();
}

void AppDelegate::applicationActivated(const platform::WorkspaceNotification& notification) {
    tracking_->applicationActivated(notification);
}

void AppDelegate::applicationTerminate(const platform::WorkspaceNotification& notification) {
    tracking_->applicationTerminate(notification);
}

}  // namespace wl::app
