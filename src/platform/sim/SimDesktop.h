#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/Platform.h"

namespace wl::sim {

using platform::Pid;
using platform::Point;
using platform::Rect;
using platform::Size;

// A value in the simulated defaults store; any type, so that mistyped stored values can be tested.
struct DefaultsValue;
using DefaultsArray = std::vector<DefaultsValue>;
struct DefaultsValue {
    std::variant<bool, std::int64_t, double, std::string, DefaultsArray> value;
};

enum class MenuTracking { Closed, Open };

// The accessibility calls that can be made to fail, per application.
enum class AXCall {
    Windows,          // reading "AXWindows" of the application element
    CloseButton,      // reading "AXCloseButton" of a window
    Position,         // reading "AXPosition" of a close button
    ButtonSize,       // reading "AXSize" of a close button
    WindowSize,       // reading "AXSize" of a window
    CreateObserver,   // creating an observer for the application's pid
    AddNotification,  // registering "AXValueChanged"
};

// How an injected failure shows: an error code, success with no value, or a value of the wrong
// type (a size where a point is expected and the other way round; for element reads, nothing).
enum class FailureKind { Error, NoValue, WrongType };

enum class CompletionThread { Worker, Main };

struct RecordedAlert {
    platform::Alert alert;
    int answer = 0;
};

using WindowId = std::int64_t;

// A deterministic simulated desktop: implements the platform seam, and below it the control
// interface the tests drive. Pids start at 100 and window ids at 1, both sequential.
class SimDesktop : public platform::Platform {
public:
    // Uses `applicationsFolder` as the applications folder; when empty, creates a fresh temporary
    // directory and removes it again on destruction.
    explicit SimDesktop(std::filesystem::path applicationsFolder = {});
    ~SimDesktop() override;
    SimDesktop(const SimDesktop&) = delete;
    SimDesktop& operator=(const SimDesktop&) = delete;

    // --- the seam
    platform::Application& application() override;
    platform::RunLoop& runLoop() override;
    platform::Accessibility& accessibility() override;
    platform::Workspace& workspace() override;
    platform::EventMonitor& eventMonitor() override;
    platform::Screens& screens() override;
    platform::StatusBar& statusBar() override;
    platform::Images& images() override;
    platform::TextMeasure& textMeasure() override;
    platform::Alerts& alerts() override;
    platform::Defaults& defaults() override;
    platform::FileListing& fileListing() override;
    platform::Bundle& bundle() override;
    platform::LoginItems& loginItems() override;
    platform::RemoteConfig& remoteConfig() override;
    platform::Output& output() override;
    std::string accessibilitySettingsURL() override;

    // The simulated process itself has pid 1.

    // --- virtual clock and run loop
    double now() const;  // seconds since the desktop was made
    // Moves the clock forward, firing due timers in time order (ties in scheduling order) and
    // draining the main queue after each, then drains the queue at the end time.
    void advance(double seconds);
    // Runs queued main-queue work (including work that work queues) until the queue is empty, and
    // delivers pending source callbacks. The clock does not move.
    void runUntilIdle();
    // While a menu is open, default-mode timers wait (they fire late, at the close); sources and
    // the main queue keep running.
    void setMenuTracking(MenuTracking tracking);
    std::size_t pendingMainQueueWork() const;
    std::size_t activeTimerCount() const;
    std::size_t sourcesOnRunLoop() const;

    // --- trust
    void setTrusted(bool trusted);
    // Trust changes at the n-th trust query from now (1 = the next one), for testing a grant
    // between two queries.
    void setTrustedAfterQueries(bool trusted, int queries);
    int trustQueryCount() const;
    int trustPromptCount() const;

    // --- applications and windows
    // Starts an application (pid 100, 101, ...); it is listed by the workspace in launch order.
    Pid launchApplication(std::optional<std::string> name);
    // Adds a window whose close button lies at `closeButton` in top-left-origin coordinates.
    WindowId addWindow(Pid pid, Rect closeButton, Size windowSize = {400, 300});
    void removeWindow(WindowId window);
    // Moves the close button without telling anyone (registrations keep the old rectangle).
    void moveCloseButton(WindowId window, Rect closeButton);
    // The close button reports a changed value: every registered observer for it calls back (a
    // pending callback, delivered on the next drain while its source is on the run loop).
    void closeButtonValueChanged(WindowId window);
    // The application exits by itself: leaves the list, its windows go, and a termination
    // notification follows. Workspace notifications are delivered on the main queue.
    void quitApplication(Pid pid);
    // The application comes to the front: an activation notification.
    void activateApplication(Pid pid);
    // Notifications that carry no application.
    void postActivationWithoutApplication();
    void postTerminationWithoutApplication();
    // When set, a termination request makes the application exit (as quitApplication) on the
    // next drain; otherwise it is only recorded. Default: exits.
    void setApplicationsHonourTermination(bool honour);
    // A termination request to this application cannot be delivered, for `reason` (as a signal
    // the system refuses): nothing is recorded and the application keeps running.
    void refuseTermination(Pid pid, std::string reason);
    // A global left press at a bottom-left-origin point, delivered to the installed monitors on the
    // main queue (a real desktop delivers it in a turn of its own).
    void press(Point location);
    // A press on this application's own status menu: global monitors do not see it.
    void pressOnOwnMenu(Point location);
    void injectFailure(Pid pid, AXCall call, FailureKind kind = FailureKind::Error);
    void clearFailure(Pid pid, AXCall call);
    bool isRunning(Pid pid) const;
    std::size_t registeredNotificationCount() const;  // live observers with a notification

    // --- screens
    void setMainScreen(std::optional<Size> size);  // notifies screen-change observers

    // --- recorded effects
    const std::vector<std::string>& outputLines() const;
    std::vector<std::string> takeOutputLines();  // returns and clears
    const std::vector<Pid>& terminationRequests() const;
    const std::vector<std::string>& openedURLs() const;
    const std::vector<RecordedAlert>& alertsShown() const;
    void setNextAlertAnswers(std::vector<int> answers);  // default answer: 1000
    bool quitRequested() const;
    std::shared_ptr<platform::ui::MenuModel> currentMenu() const;
    int menusAttached() const;
    // The status icon's image description, or "(none)".
    std::string statusIcon() const;
    std::vector<std::string> statusIconHistory() const;
    void setStatusItemHasButton(bool hasButton);  // for items created from now on
    std::optional<platform::ActivationPolicy> activationPolicy() const;
    // A readable dump of a menu: titles, enabled flags, frames, switch states, actions and keys,
    // tags shown as the catalogue names they resolve to via `tagName`.
    static std::string dumpMenu(const platform::ui::MenuModel& menu,
                                const std::function<std::string(std::int64_t)>& tagName);
    // Finds a switch in the current menu: the global switch, or an application row's by name.
    platform::ui::Switch* globalSwitch() const;
    platform::ui::Switch* applicationSwitch(const std::string& name) const;
    platform::ui::MenuItem* menuItemTitled(const std::string& title) const;

    // --- defaults
    void setDefault(const std::string& key, DefaultsValue value);
    void removeDefault(const std::string& key);
    std::optional<DefaultsValue> storedDefault(const std::string& key) const;
    int defaultsWriteCount() const;

    // --- applications folder
    // A real directory. The seam lists it one level deep sorted by the bytes of the names: the
    // simulated desktop's listing order, the same on every file system.
    const std::filesystem::path& applicationsFolder() const;
    // Creates an entry (an empty folder) in the applications folder.
    void addInstalledEntry(const std::string& entryName);
    void removeInstalledEntry(const std::string& entryName);
    // What a desktop that follows its applications does after they changed: tells the observers of
    // the listing, on the main queue. Adding or removing an entry alone tells nobody.
    void reportInstalledEntriesChanged();
    std::vector<std::string> iconRequests() const;  // paths asked of iconForFile, in order
    // Text measure: Unicode code points × width (default 7), whatever the font size.
    void setTextWidthPerCharacter(double width);

    // --- bundle and login items
    void setShortVersion(std::optional<std::string> version);  // default "1.0.0"
    void setBundleIdentifier(std::optional<std::string> id);   // default "dev.wickerlane.app"
    void setOperatingSystemVersion(int major, int minor, int patch);  // default 14.0.0
    void setLoginRegistrationError(std::optional<std::string> fullDescription);
    void setLegacyLoginResult(bool enabled);
    int loginRegistrations() const;

    // --- remote configuration
    void setRemoteFetchFailure(std::optional<std::string> errorDescription);  // none: no error
    void setRemoteFetchSuccess();                                             // the default
    void setRemoteValue(const std::string& key, std::optional<std::string> rawValue);
    void setRemoteCompletionThread(CompletionThread thread);  // default Worker
    // With a delay, the fetch completes only when the clock has advanced that far.
    void setRemoteFetchDelay(double seconds);
    // Waits for any worker-thread completion in flight to finish (then its main-queue work is
    // pending and runs at the next drain).
    void waitForRemoteCompletions();
    int remoteFetchCount() const;
    int remoteConfigureCount() const;
    std::optional<double> remoteMinimumFetchInterval() const;  // none until set

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace wl::sim
