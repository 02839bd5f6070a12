#pragma once

#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/HandlerList.h"
#include "platform/Platform.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimRunLoop.h"

// The smaller parts of the simulated desktop: each one records what it was asked and answers as
// its control setters say.
namespace wl::sim::detail {

class SimApplication : public platform::Application {
public:
    // The loop is driven from outside: launching finishes at once.
    int run(std::function<void()> didFinishLaunching) override {
        if (didFinishLaunching) {
            didFinishLaunching();
        }
        return 0;
    }
    void setActivationPolicy(platform::ActivationPolicy policy) override { this->policy = policy; }
    void terminate() override { quitRequested = true; }
    Pid ownProcessIdentifier() const override { return 1; }

    std::optional<platform::ActivationPolicy> policy;
    bool quitRequested = false;
};

// Presses are queued on the main queue, as a real desktop delivers them in a turn of its own.
class SimEventMonitor : public platform::EventMonitor {
public:
    explicit SimEventMonitor(SimRunLoop& runLoop) : runLoop_(runLoop) {}
    platform::Subscription addGlobalLeftMouseDownMonitor(
        std::function<void(Point)> handler) override {
        return handlers_.add(std::move(handler));
    }
    void press(Point location) {
        runLoop_.dispatchAsync([this, location] { handlers_.callAll(location); });
    }

private:
    SimRunLoop& runLoop_;
    platform::HandlerList<Point> handlers_;
};

class SimScreens : public platform::Screens {
public:
    explicit SimScreens(SimRunLoop& runLoop) : runLoop_(runLoop) {}
    std::optional<Rect> mainScreenFrame() override {
        if (!mainScreen_) {
            return std::nullopt;
        }
        return Rect{{0, 0}, *mainScreen_};
    }
    platform::Subscription addScreenChangeObserver(std::function<void()> handler) override {
        return handlers_.add(std::move(handler));
    }
    void setMainScreen(std::optional<Size> size) {
        mainScreen_ = size;
        runLoop_.dispatchAsync([this] { handlers_.callAll(); });
    }

private:
    SimRunLoop& runLoop_;
    std::optional<Size> mainScreen_ = Size{1440, 900};
    platform::HandlerList<> handlers_;
};

class SimImages : public platform::Images {
public:
    platform::ImageRef imageNamed(std::string_view name) override;
};

// Width = Unicode code points × a fixed width per character; font and point size are ignored, so
// tests can compute layouts by hand.
class SimTextMeasure : public platform::TextMeasure {
public:
    double widthOfString(std::string_view text, double pointSize) override;
    double widthPerCharacter = 7.0;
};

class SimAlerts : public platform::Alerts {
public:
    int runModal(const platform::Alert& alert) override;
    std::vector<RecordedAlert> shown;
    std::deque<int> nextAnswers;
};

class SimFileListing : public platform::FileListing {
public:
    SimFileListing(std::filesystem::path folder, platform::RunLoop& runLoop)
        : folder(std::move(folder)), runLoop_(runLoop) {}
    std::string applicationsFolderPath() override;
    // Sorted by the bytes of the names: the simulated desktop's listing order, stable across
    // file systems.
    std::optional<std::vector<std::string>> contentsOfApplicationsFolder() override;
    platform::Subscription observeChanges(std::function<void()> onChange) override;
    // Queues one call of every change observer on the main queue.
    void reportChange();
    std::filesystem::path folder;

private:
    platform::RunLoop& runLoop_;
    platform::HandlerList<> onChange_;
};

class SimBundle : public platform::Bundle {
public:
    std::optional<std::string> shortVersionString() override { return shortVersion; }
    std::optional<std::string> bundleIdentifier() override { return identifier; }
    bool isOperatingSystemAtLeast(int major, int minor, int patch) override {
        return osVersion >= std::make_tuple(major, minor, patch);
    }
    std::optional<std::string> shortVersion = "1.0.0";
    std::optional<std::string> identifier = "dev.wickerlane.app";
    std::tuple<int, int, int> osVersion{14, 0, 0};
};

class SimLoginItems : public platform::LoginItems {
public:
    std::optional<std::string> registerMainApplication() override {
        ++registrations;
        return registrationError;
    }
    bool setLoginItemEnabled(const std::string&, bool) override {
        ++registrations;
        return legacyResult;
    }
    std::optional<std::string> registrationError;
    bool legacyResult = true;
    int registrations = 0;  // of either mechanism
};

// Records lines; prints nothing itself (the scenario runner prints the transcript).
class SimOutput : public platform::Output {
public:
    void writeLine(std::string_view line) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    }
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

}  // namespace wl::sim::detail
