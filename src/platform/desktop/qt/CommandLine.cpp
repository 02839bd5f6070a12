/*
 * Turns the arguments into an exit status, or none to carry on. Each argument is checked before
 * any is answered, so an unknown one wins over --help wherever it stands. The list must not
 * contain the program's own name, which would be refused as unexpected.
 */
#include "platform/desktop/qt/CommandLine.h"

#include <algorithm>

namespace wl::desktop::qt {

std::string usageText() {
    return "Usage: wickerlane [--help | --version]\n"
           "Quit an application when its only window is closed with its close button.\n"
           "\n"
           "Wickerlane sits in the system tray of an X11 desktop. Its menu switches the\n"
           "behaviour on and off and excludes single applications; both choices are saved\n"
           "in $XDG_CONFIG_HOME/wickerlane/defaults.json.\n"
           "\n"
           "  --help     print this help and exit\n"
           "  --version  print the version and exit\n";
}

std::optional<int> handleCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& err) {
    for (const std::string& argument : arguments) {
        if (argument != "--help" && argument != "--version") {
            // A lone "-" is by convention not an option, so it is reported as an unexpected
            // argument, while "-x" is an unrecognized option.
            const bool isOption = argument.starts_with('-') && argument != "-";
            err << "wickerlane: " << (isOption ? "unrecognized option '" : "unexpected argument '")
                << argument << "'\n"
                << usageText();
            return 2;
        }
    }
    if (std::find(arguments.begin(), arguments.end(), "--help") != arguments.end()) {
        out << usageText();
        return 0;
    }
    // Only --version can be left here; given both, --help has already answered.
    if (!arguments.empty()) {
        out << "wickerlane " << WICKERLANE_VERSION << "\n";
        return 0;
    }
    return std::nullopt;
}

}  // namespace wl::desktop::qt
