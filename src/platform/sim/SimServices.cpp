/*
 * Implements the simulated images, text widths, alerts and folder listing with fixed or preset
 * answers, so results do not depend on fonts or on a user. The folder listing does read a real
 * directory, and its change reports go through the main queue.
 */
#include "platform/sim/SimServices.h"

#include <algorithm>
#include <system_error>

#include "platform/sim/SimImage.h"

namespace wl::sim::detail {

platform::ImageRef SimImages::imageNamed(std::string_view name) {
    if (name == "enable" || name == "disable" || name == "blacklist") {
        return std::make_shared<SimImage>(std::string(name), Size{16, 16});
    }
    return nullptr;
}

double SimTextMeasure::widthOfString(std::string_view text, double) {
    // Every byte that does not continue a UTF-8 sequence starts a code point.
    auto codePoints = std::count_if(text.begin(), text.end(), [](char c) {
        // Continuation bytes have the top bits 10. "é" is C3 A9: C3 counts, A9 does not, so the
        // width is one character, 7 by default.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return static_cast<double>(codePoints) * widthPerCharacter;
}

int SimAlerts::runModal(const platform::Alert& alert) {
    int answer = platform::kAlertFirstButtonReturn;
    // Preset answers are used up in order; after that the first button is the answer.
    if (!nextAnswers.empty()) {
        answer = nextAnswers.front();
        nextAnswers.pop_front();
    }
    shown.push_back({alert, answer});
    return answer;
}

std::string SimFileListing::applicationsFolderPath() {
    std::string path = folder.string();
    // "/Apps//" becomes "/Apps", while "/" itself is kept.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

platform::Subscription SimFileListing::observeChanges(std::function<void()> onChange) {
    return onChange_.add(std::move(onChange));
}

void SimFileListing::reportChange() {
    for (const auto& weak : onChange_.snapshot()) {
        runLoop_.dispatchAsync([weak] {
            // An observer whose handler is gone by the time the queue runs is skipped.
            if (const auto handler = weak.lock()) {
                (*handler)();
            }
        });
    }
}

std::optional<std::vector<std::string>> SimFileListing::contentsOfApplicationsFolder() {
    std::error_code error;
    std::filesystem::directory_iterator entry(folder, error);
    if (error) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (entry != std::filesystem::directory_iterator()) {
        names.push_back(entry->path().filename().string());
        entry.increment(error);
        // A failed increment turns the iterator into the end iterator, so without this check a
        // partial list would pass as complete.
        if (error) {
            return std::nullopt;
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace wl::sim::detail
