// Measures what the close judgement's bounds rest on: for each window manager of the verified
// desktops and each kind of client, a left click on the real close button, and then
//  - release -> the window manager's close request to the client (WM_DELETE_WINDOW or KillClient),
//  - release -> the window unmapped, as an independent X client sees it,
// on the X server's clock as RECORD reports it (milliseconds), and on this process's clock. No
// Wickerlane runs. Prints one line per close and a summary per window manager and client.
#include <signal.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/desktop/x11/RecordInput.h"
#include "support/DesktopHarness.h"

namespace {

using namespace wl::test;
using wl::desktop::x11::RecordInput;
using wl::desktop::x11::StreamEvent;
using WindowManager = XSession::WindowManager;

struct Client {
    const char* name;
    std::vector<std::string> argv;
};

struct Sample {
    double requestMs = -1;     // release -> close request, server clock
    double unmapLocalMs = -1;  // release -> unmap seen, this process's clock
};

double median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Sample closeOnce(DesktopHarness& desktop, const Client& client) {
    std::mutex mutex;
    std::vector<StreamEvent> stream;
    auto record = RecordInput::start([&](const StreamEvent& event) {
        const std::lock_guard lock(mutex);
        stream.push_back(event);
    });
    if (!record) {
        throw std::runtime_error("no RECORD");
    }
    FixtureClient started;
    if (client.argv.empty()) {
        started = desktop.startFixture();
    } else {
        // Toolkits find their icons, MIME data and schemas through the system's data directories.
        auto environment = desktop.session().environment();
        environment.erase("XDG_DATA_DIRS");
        const auto before = desktop.x().clientList();
        started.process = std::make_unique<ChildProcess>(client.argv, environment);
        const auto added = desktop.x().waitForNewClient(before);
        if (!added || !desktop.x().waitForManaged(*added)) {
            throw std::runtime_error("not managed");
        }
        started.windows.push_back(*added);
    }
    const xcb_window_t window = started.windows[0];
    XTestConnection watcher(desktop.session().display());
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(watcher.raw(), window, XCB_CW_EVENT_MASK, &mask);
    watcher.sync();
    const auto [x, y] = desktop.closeButtonCenter(window);
    Sample sample;
    bool unmapped = false;
    // Clicked again while the window manager ignores it (Mutter, before it painted the window).
    for (int attempt = 0; attempt < 3 && !unmapped; ++attempt) {
        desktop.x().pressLeft(x, y);
        const auto start = std::chrono::steady_clock::now();
        xcb_test_fake_input(desktop.x().raw(), XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0,
                            0, 0);
        xcb_flush(desktop.x().raw());
        watcher.waitUntil([&] { return unmapped; }, Deadline(std::chrono::seconds(2)),
                          [&](const xcb_generic_event_t& event) {
                              if ((event.response_type & 0x7f) == XCB_UNMAP_NOTIFY && !unmapped) {
                                  unmapped = true;
                                  sample.unmapLocalMs =
                                      std::chrono::duration<double, std::milli>(
                                          std::chrono::steady_clock::now() - start)
                                          .count();
                              }
                          });
    }
    record->mark(std::chrono::milliseconds(2000));
    const std::lock_guard lock(mutex);
    const auto release = std::find_if(stream.rbegin(), stream.rend(), [](const StreamEvent& e) {
        return e.kind == StreamEvent::Kind::ButtonRelease;
    });
    for (auto it = release.base(); release != stream.rend() && it != stream.end(); ++it) {
        if ((it->kind == StreamEvent::Kind::DeleteRequest && it->target == window) ||
            it->kind == StreamEvent::Kind::KillRequest) {
            sample.requestMs = double(it->time - release->time);
            break;
        }
    }
    if (started.process->isRunning()) {
        started.process->kill(SIGTERM);
        started.process->waitForExit();
    }
    return sample;
}

}  // namespace

// Arguments: the number of closes per client (5), then the window managers to try (all five).
int main(int argc, char** argv) {
    const int closes = argc > 1 ? std::atoi(argv[1]) : 5;
    std::vector<std::string> chosen(argv + std::min(argc, 2), argv + argc);
    const Client clients[] = {
        {"fixture (xcb)", {}},
        {"xterm (Xt)", {"xterm"}},
        {"zenity (GTK 3)", {"zenity", "--info", "--text=probe"}},
        {"pixeltool (Qt 6)", {"/usr/lib/qt6/bin/pixeltool"}},
    };
    const WindowManager managers[] = {WindowManager::Openbox, WindowManager::Xfwm4,
                                      WindowManager::Marco, WindowManager::Mutter,
                                      WindowManager::KWin};
    for (const WindowManager manager : managers) {
        if (!chosen.empty() &&
            std::find(chosen.begin(), chosen.end(), XSession::nameOf(manager)) == chosen.end()) {
            continue;
        }
        DesktopHarness desktop(manager);
        // RECORD connects to the display of this process's environment.
        ::setenv("DISPLAY", desktop.session().display().c_str(), 1);
        for (const Client& client : clients) {
            std::vector<double> requests, unmaps;
            for (int i = 0; i < closes; ++i) {
                try {
                    const Sample s = closeOnce(desktop, client);
                    if (s.requestMs >= 0) {
                        requests.push_back(s.requestMs);
                    }
                    if (s.unmapLocalMs >= 0) {
                        unmaps.push_back(s.unmapLocalMs);
                    }
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "%s %s: %s\n", XSession::nameOf(manager), client.name,
                                 e.what());
                }
            }
            std::printf(
                "%-8s %-18s request median %5.1f ms max %5.1f | unmap median %6.2f ms max "
                "%6.2f (%zu closes)\n",
                XSession::nameOf(manager), client.name, median(requests),
                requests.empty() ? -1 : *std::max_element(requests.begin(), requests.end()),
                median(unmaps),
                unmaps.empty() ? -1 : *std::max_element(unmaps.begin(), unmaps.end()),
                unmaps.size());
            std::fflush(stdout);
        }
    }
    return 0;
}
