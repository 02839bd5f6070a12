/*
 * Makes the help page's link in two steps: helpPageCandidates lists the paths, and helpPageURL
 * takes the first that is a regular file. The order matters, since the last entry is also the
 * fallback.
 */
#include "platform/desktop/qt/HelpPage.h"

#include <QString>
#include <QUrl>
#include <system_error>

#include "platform/desktop/qt/DataDirectory.h"
#include "platform/desktop/qt/Languages.h"

namespace wl::desktop::qt {

namespace {

// With an error code the test does not throw; a path that cannot be examined counts as no file.
bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::vector<std::filesystem::path> helpPageCandidates() {
    const std::filesystem::path folder = dataDirectory();
    const auto translated = [&folder](const QString& code) {
        return folder / ("help." + code.toStdString() + ".html");
    };
    // A language counts only if its page exists, so one without a page is passed over for the
    // user's next: for "de" the file is help.de.html.
    const auto language =
        chosenLanguage([&translated](const QString& code) { return isFile(translated(code)); });
    if (language) {
        return {translated(*language), folder / "help.html"};
    }
    return {folder / "help.html"};
}

std::string helpPageURL(const std::vector<std::filesystem::path>& candidates) {
    if (candidates.empty()) {
        return {};
    }
    // Stays the answer when the loop finds no file; back() relies on the check for an empty list
    // above.
    std::filesystem::path chosen = candidates.back();
    for (const auto& candidate : candidates) {
        if (isFile(candidate)) {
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
