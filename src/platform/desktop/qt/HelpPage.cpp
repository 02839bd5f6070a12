#include "platform/desktop/qt/HelpPage.h"

#include <QString>
#include <QUrl>
#include <system_error>

namespace wl::desktop::qt {

std::vector<std::filesystem::path> helpPageCandidates() {
    return {WICKERLANE_HELP_INSTALLED, WICKERLANE_HELP_SOURCE};
}

std::string helpPageURL(const std::vector<std::filesystem::path>& candidates) {
    if (candidates.empty()) {
        return {};
    }
    std::filesystem::path chosen = candidates.front();
    for (const auto& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) {
            chosen = candidate;
            break;
        }
    }
    // QUrl percent-encodes what a path may hold and a URL may not (spaces, '#', '?').
    return QUrl::fromLocalFile(QString::fromStdString(chosen.string())).toEncoded().toStdString();
}

std::string helpPageURL() {
    return helpPageURL(helpPageCandidates());
}

}  // namespace wl::desktop::qt
