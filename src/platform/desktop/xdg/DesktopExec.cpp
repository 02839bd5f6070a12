/*
 * Builds one quoted Exec argument in a single pass over its characters: `50% $x` comes out as
 * `"50%% \$x"`, and an empty argument as `""`, so it still counts as an argument.
 */
#include "platform/desktop/xdg/DesktopExec.h"

namespace wl::desktop::xdg {

std::string quoteExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        switch (c) {
            case '"':
            case '`':
            case '$':
            case '\\':
                quoted += '\\';
                quoted += c;
                break;
            case '%':
                quoted += "%%";
                break;
            default:
                quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

}  // namespace wl::desktop::xdg
