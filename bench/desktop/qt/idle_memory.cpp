// Resident memory of an idle Wickerlane on a private desktop (Xvfb, Openbox, trayer): measured
// once it tracks applications, its permission watch has ended and its menu has been opened and
// closed once, so that the menu's widgets and the icon theme have been paid for.
#include <fstream>
#include <iostream>
#include <string>

#include "TrayDriver.h"
#include "support/DesktopHarness.h"

namespace {

std::string statusField(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":")) {
            return line.substr(field.size() + 1);
        }
    }
    return "?";
}

}  // namespace

int main() {
    using namespace wl::test;
    DesktopHarness desktop;
    TrayDriver tray(desktop.session().display());
    desktop.writeSettings({{"isEnabled", false}});
    desktop.startWickerlane();
    ChildProcess trayer({"trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel",
                         "--width", "120", "--height", "28", "--SetDockType", "true"},
                        desktop.session().environment());
    const auto icon = tray.waitForEmbeddedIcon(desktop.wickerlane().pid());
    const auto settings = desktop.session().configHome() / "wickerlane/defaults.json";
    const bool watchEnded =
        waitForJsonFile(settings, [](const nlohmann::json& d) { return d["isEnabled"] == true; });
    if (!icon || !watchEnded) {
        std::cerr << "Wickerlane did not settle\n";
        return 1;
    }
    const auto rect = tray.rootGeometry(*icon);
    tray.click(rect->centerX(), rect->centerY(), 1);
    tray.waitForMenu(desktop.wickerlane().pid(), true);
    tray.typeKey(kKeyEscape);
    tray.waitForMenu(desktop.wickerlane().pid(), false);
    desktop.barrier();  // everything the menu queued has run

    const pid_t pid = desktop.wickerlane().pid();
    std::cout << "VmRSS:" << statusField(pid, "VmRSS") << "\nVmHWM:" << statusField(pid, "VmHWM")
              << "\nRssAnon:" << statusField(pid, "RssAnon")
              << "\nRssFile:" << statusField(pid, "RssFile") << "\n";
    return 0;
}
