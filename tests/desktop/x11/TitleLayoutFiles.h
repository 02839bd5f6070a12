#pragma once

// What the title layout tests share: a layout told in words, and the window managers' settings
// files written as a user's tools write them.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop/x11/TitleLayoutSettings.h"

namespace wl::desktop::x11::test {

inline std::string described(const TitleLayout& layout) {
    switch (layout.kind) {
        case TitleLayout::Kind::CloseButtonAt:
            return layout.side == CloseButtonSide::Left ? "close left" : "close right";
        case TitleLayout::Kind::NoCloseButton:
            return "no close";
        case TitleLayout::Kind::Unknown:
            break;
    }
    return "unknown";
}

inline void write(const std::filesystem::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
}

// An Openbox rc.xml that holds only a title layout.
inline std::string rcXml(const std::string& titleLayout) {
    return "<openbox_config><theme><titleLayout>" + titleLayout +
           "</titleLayout></theme></openbox_config>\n";
}

}  // namespace wl::desktop::x11::test
