/*
 * Builds one simulated desktop out of separate simulated services and forwards calls to them. The
 * platform accessors hand out the same objects that the control methods change, so what a test
 * sets up is what the application under test reads. The services that deliver work later share a
 * single run loop, and the accessibility and workspace services also share one world of
 * applications and windows. Nothing queued there runs until the clock is advanced or the queue is
 * drained. Teardown has a fixed order: worker threads first, then queued work, then the temporary
 * folder.
 */
#include "platform/sim/SimDesktop.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDefaults.h"
#include "platform/sim/SimRemoteConfig.h"
#include "platform/sim/SimRunLoop.h"
#include "platform/sim/SimServices.h"
#include "platform/sim/SimStatusBar.h"
#include "platform/sim/SimWorkspace.h"
#include "platform/sim/SimWorld.h"

namespace wl::sim {

namespace {

std::filesystem::path makeTemporaryFolder() {
    // mkdtemp overwrites the six X characters in place and creates the folder, so this has to be a
    // writable string that already holds the full path.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "wickerlane-sim-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        // Without a folder the listing fails, as it does for a missing applications folder.
        return std::filesystem::temp_directory_path() / "wickerlane-sim-unavailable";
    }
    // By now the string holds the name of the folder that was created, not the template.
    return pattern;
}

}  // namespace

// Owns every service. Members are built in the order they are declared and destroyed in reverse,
// so the run loop and the world must stay above the services that take references to them.
struct SimDesktop::State {
    // An empty path means a temporary folder is made and owned; any other path is used as given
    // and left in place at the end.
    explicit State(std::filesystem::path folder)
        : ownsFolder(folder.empty()),
          fileListing(ownsFolder ? makeTemporaryFolder() : std::move(folder), runLoop) {}

    // Must stay declared above fileListing: it is worked out from the path before the path is
    // moved away, and fileListing's initialiser then reads it.
    const bool ownsFolder;
    detail::SimRunLoop runLoop;
    detail::SimWorld world;
    // Takes the same world as the workspace below, so both work from one set of applications and
    // windows.
    detail::SimAccessibility accessibility{world, runLoop};
    detail::SimWorkspace workspace{world, runLoop};
    detail::SimApplication application;
    detail::SimEventMonitor eventMonitor{runLoop};
    detail::SimScreens screens{runLoop};
    detail::SimStatusBar statusBar;
    detail::SimImages images;
    detail::SimTextMeasure textMeasure;
    detail::SimAlerts alerts;
    detail::SimDefaults defaults;
    detail::SimFileListing fileListing;
    detail::SimBundle bundle;
    detail::SimLoginItems loginItems;
    // Sits below runLoop, so it is destroyed while the loop its completions queue work on still
    // exists.
    detail::SimRemoteConfig remoteConfig{runLoop};
    detail::SimOutput output;
};

SimDesktop::SimDesktop(std::filesystem::path applicationsFolder)
    : state_(std::make_unique<State>(std::move(applicationsFolder))) {}

SimDesktop::~SimDesktop() {
    // Worker threads may still queue work on the main queue: stop them first, then drop
    // whatever they queued without running it.
    state_->remoteConfig.waitForCompletions();
    // Has to follow the wait: a worker still running could otherwise queue more work after the
    // queue was emptied.
    state_->runLoop.discardAll();
    // A folder supplied by the caller is never deleted here.
    if (state_->ownsFolder) {
        // The error_code overload reports file system errors instead of throwing them, and an
        // exception leaving a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(state_->fileListing.folder, ignored);
    }
}

// --- the seam

platform::Application& SimDesktop::application() {
    // As with the other accessors below, each call returns the same object, and the reference is
    // good for as long as the desktop lives.
    return state_->application;
}
platform::RunLoop& SimDesktop::runLoop() {
    return state_->runLoop;
}
platform::Accessibility& SimDesktop::accessibility() {
    return state_->accessibility;
}
platform::Workspace& SimDesktop::workspace() {
    return state_->workspace;
}
platform::EventMonitor& SimDesktop::eventMonitor() {
    return state_->eventMonitor;
}
platform::Screens& SimDesktop::screens() {
    return state_->screens;
}
platform::StatusBar& SimDesktop::statusBar() {
    return state_->statusBar;
}
platform::Images& SimDesktop::images() {
    return state_->images;
}
platform::TextMeasure& SimDesktop::textMeasure() {
    return state_->textMeasure;
}
platform::Alerts& SimDesktop::alerts() {
    return state_->alerts;
}
platform::Defaults& SimDesktop::defaults() {
    return state_->defaults;
}
platform::FileListing& SimDesktop::fileListing() {
    return state_->fileListing;
}
platform::Bundle& SimDesktop::bundle() {
    return state_->bundle;
}
platform::LoginItems& SimDesktop::loginItems() {
    return state_->loginItems;
}
platform::RemoteConfig& SimDesktop::remoteConfig() {
    return state_->remoteConfig;
}
platform::Output& SimDesktop::output() {
    return state_->output;
}

std::string SimDesktop::accessibilitySettingsURL() {
    // The simulated desktop stands for the platform the system was first written for.
    return "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";
}

// --- virtual clock and run loop

double SimDesktop::now() const {
    return state_->runLoop.now();
}
void SimDesktop::advance(double seconds) {
    state_->runLoop.advance(seconds);
}
void SimDesktop::runUntilIdle() {
    state_->runLoop.runUntilIdle();
}
void SimDesktop::setMenuTracking(MenuTracking tracking) {
    state_->runLoop.setMenuTracking(tracking);
}
std::size_t SimDesktop::pendingMainQueueWork() const {
    return state_->runLoop.pendingWork();
}
std::size_t SimDesktop::activeTimerCount() const {
    return state_->runLoop.activeTimers();
}
std::size_t SimDesktop::sourcesOnRunLoop() const {
    return state_->runLoop.sources();
}

// --- trust

void SimDesktop::setTrusted(bool trusted) {
    state_->accessibility.setTrusted(trusted);
}
void SimDesktop::setTrustedAfterQueries(bool trusted, int queries) {
    state_->accessibility.setTrustedAfterQueries(trusted, queries);
}
int SimDesktop::trustQueryCount() const {
    return state_->accessibility.trustQueries();
}
int SimDesktop::trustPromptCount() const {
    return state_->accessibility.trustPrompts();
}

// --- applications and windows

Pid SimDesktop::launchApplication(std::optional<std::string> name) {
    // Launching goes through the workspace, which keeps the launch order, while windows are added
    // to the world directly.
    return state_->workspace.launch(std::move(name));
}

WindowId SimDesktop::addWindow(Pid pid, Rect closeButton, Size windowSize) {
    return state_->world.addWindow(pid, closeButton, windowSize);
}

void SimDesktop::removeWindow(WindowId window) {
    state_->world.removeWindow(window);
}

void SimDesktop::moveCloseButton(WindowId window, Rect closeButton) {
    // An unknown window id gives a null pointer and the call does nothing.
    if (detail::SimWindow* found = state_->world.window(window)) {
        // Only the stored rectangle changes. To imitate a move that the application reports, call
        // closeButtonValueChanged afterwards.
        found->closeButton = closeButton;
    }
}

void SimDesktop::closeButtonValueChanged(WindowId window) {
    state_->accessibility.closeButtonValueChanged(window);
}

void SimDesktop::quitApplication(Pid pid) {
    state_->workspace.quit(pid);
}
void SimDesktop::activateApplication(Pid pid) {
    state_->workspace.activate(pid);
}
void SimDesktop::postActivationWithoutApplication() {
    // The null pointer stands for the absent application, so whoever receives the event has to
    // cope with having none.
    state_->workspace.post(platform::WorkspaceEvent::DidActivateApplication, nullptr);
}
void SimDesktop::postTerminationWithoutApplication() {
    state_->workspace.post(platform::WorkspaceEvent::DidTerminateApplication, nullptr);
}
void SimDesktop::setApplicationsHonourTermination(bool honour) {
    state_->workspace.setHonourTermination(honour);
}
void SimDesktop::refuseTermination(Pid pid, std::string reason) {
    state_->workspace.refuseTermination(pid, std::move(reason));
}
void SimDesktop::press(Point location) {
    state_->eventMonitor.press(location);
}
void SimDesktop::pressOnOwnMenu(Point) {
    // Global monitors never see presses on this application's own menus.
}
void SimDesktop::injectFailure(Pid pid, AXCall call, FailureKind kind) {
    // Holds one kind for each pair of pid and call. Injecting Error and then NoValue for the same
    // pair leaves NoValue, and the other calls of that application are unaffected.
    state_->world.failures[{pid, call}] = kind;
}
void SimDesktop::clearFailure(Pid pid, AXCall call) {
    // Clearing a pair that was never injected does nothing.
    state_->world.failures.erase({pid, call});
}
bool SimDesktop::isRunning(Pid pid) const {
    return state_->world.isRunning(pid);
}
std::size_t SimDesktop::registeredNotificationCount() const {
    return state_->accessibility.registeredNotificationCount();
}

// --- screens

void SimDesktop::setMainScreen(std::optional<Size> size) {
    state_->screens.setMainScreen(size);
}

// --- recorded effects

const std::vector<std::string>& SimDesktop::outputLines() const {
    // This is a view of the live list, not a snapshot: later output shows up in it, and
    // takeOutputLines empties it.
    return state_->output.lines;
}

std::vector<std::string> SimDesktop::takeOutputLines() {
    // Held until the return, so taking the lines and clearing them is one step. A line added under
    // the same mutex lands in this batch or the next and is not lost between them.
    std::lock_guard lock(state_->output.mutex);
    return std::exchange(state_->output.lines, {});
}

const std::vector<Pid>& SimDesktop::terminationRequests() const {
    return state_->workspace.terminationRequests;
}
const std::vector<std::string>& SimDesktop::openedURLs() const {
    return state_->workspace.openedURLs;
}
const std::vector<RecordedAlert>& SimDesktop::alertsShown() const {
    return state_->alerts.shown;
}
void SimDesktop::setNextAlertAnswers(std::vector<int> answers) {
    // Replaces answers not yet used instead of adding to them: setting 1001 and then 1000 leaves
    // just 1000, and an empty list clears the queue.
    state_->alerts.nextAnswers.assign(answers.begin(), answers.end());
}
bool SimDesktop::quitRequested() const {
    return state_->application.quitRequested;
}
std::shared_ptr<platform::ui::MenuModel> SimDesktop::currentMenu() const {
    return state_->statusBar.record->currentMenu;
}
int SimDesktop::menusAttached() const {
    return state_->statusBar.record->menusAttached;
}
std::string SimDesktop::statusIcon() const {
    const auto& history = state_->statusBar.record->iconHistory;
    // The last entry of the history is the current icon; before the first one is set there is no
    // entry to read.
    return history.empty() ? "(none)" : history.back();
}
std::vector<std::string> SimDesktop::statusIconHistory() const {
    // Returns a copy, so a caller can compare it with a later history.
    return state_->statusBar.record->iconHistory;
}
void SimDesktop::setStatusItemHasButton(bool hasButton) {
    state_->statusBar.itemsHaveButton = hasButton;
}
std::optional<platform::ActivationPolicy> SimDesktop::activationPolicy() const {
    return state_->application.policy;
}

// --- defaults

void SimDesktop::setDefault(const std::string& key, DefaultsValue value) {
    // Writes to the map directly and so leaves the write count alone, which then reflects only
    // writes made through the platform interface. It can also store types that interface has no
    // setter for, such as an integer.
    state_->defaults.values.insert_or_assign(key, std::move(value));
}
void SimDesktop::removeDefault(const std::string& key) {
    state_->defaults.values.erase(key);
}
std::optional<DefaultsValue> SimDesktop::storedDefault(const std::string& key) const {
    auto found = state_->defaults.values.find(key);
    if (found == state_->defaults.values.end()) {
        return std::nullopt;
    }
    // Copies the value with whatever type it has, so a mistyped setting can be told from a missing
    // one, which the typed reads cannot do.
    return found->second;
}
int SimDesktop::defaultsWriteCount() const {
    return state_->defaults.writes;
}

// --- applications folder

const std::filesystem::path& SimDesktop::applicationsFolder() const {
    return state_->fileListing.folder;
}
void SimDesktop::addInstalledEntry(const std::string& entryName) {
    std::error_code ignored;
    // An entry that already exists is not an error, and other failures are dropped, so a caller
    // that depends on the entry has to check for it.
    std::filesystem::create_directories(state_->fileListing.folder / entryName, ignored);
}
void SimDesktop::removeInstalledEntry(const std::string& entryName) {
    std::error_code ignored;
    // Removes the entry with everything inside it; a name that is not there is no error.
    std::filesystem::remove_all(state_->fileListing.folder / entryName, ignored);
}
void SimDesktop::reportInstalledEntriesChanged() {
    // Kept apart from adding and removing, so several changes can be made and then reported once.
    state_->fileListing.reportChange();
}
std::vector<std::string> SimDesktop::iconRequests() const {
    return state_->workspace.iconRequests;
}
void SimDesktop::setTextWidthPerCharacter(double width) {
    // With a width of 10, a text of five code points measures 50, against 35 at the default of 7.
    state_->textMeasure.widthPerCharacter = width;
}

// --- bundle and login items

void SimDesktop::setShortVersion(std::optional<std::string> version) {
    state_->bundle.shortVersion = std::move(version);
}
void SimDesktop::setBundleIdentifier(std::optional<std::string> id) {
    state_->bundle.identifier = std::move(id);
}
void SimDesktop::setOperatingSystemVersion(int major, int minor, int patch) {
    state_->bundle.osVersion = {major, minor, patch};
}
void SimDesktop::setLoginRegistrationError(std::optional<std::string> fullDescription) {
    // Passing no value removes an error set earlier.
    state_->loginItems.registrationError = std::move(fullDescription);
}
void SimDesktop::setLegacyLoginResult(bool enabled) {
    state_->loginItems.legacyResult = enabled;
}
int SimDesktop::loginRegistrations() const {
    return state_->loginItems.registrations;
}

// --- remote configuration

void SimDesktop::setRemoteFetchFailure(std::optional<std::string> errorDescription) {
    // No description still selects failure, only without an error; setRemoteFetchSuccess is the
    // way back to success.
    state_->remoteConfig.setFailure(std::move(errorDescription));
}
void SimDesktop::setRemoteFetchSuccess() {
    state_->remoteConfig.setSuccess();
}
void SimDesktop::setRemoteValue(const std::string& key, std::optional<std::string> rawValue) {
    state_->remoteConfig.setValue(key, std::move(rawValue));
}
void SimDesktop::setRemoteCompletionThread(CompletionThread thread) {
    state_->remoteConfig.setCompletionThread(thread);
}
void SimDesktop::setRemoteFetchDelay(double seconds) {
    state_->remoteConfig.setDelay(seconds);
}
void SimDesktop::waitForRemoteCompletions() {
    // Blocks the calling thread. With worker completions, call this before runUntilIdle, or the
    // drain may find the queue empty because the worker has not queued its work yet. If a delay is
    // set, advance the clock past it first.
    state_->remoteConfig.waitForCompletions();
}
int SimDesktop::remoteFetchCount() const {
    return state_->remoteConfig.fetchCount();
}
int SimDesktop::remoteConfigureCount() const {
    return state_->remoteConfig.configureCount();
}
std::optional<double> SimDesktop::remoteMinimumFetchInterval() const {
    return state_->remoteConfig.minimumFetchInterval();
}

}  // namespace wl::sim
