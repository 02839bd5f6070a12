#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Defaults.h"
#include "platform/Output.h"

namespace wl::desktop::xdg {

// The user's settings as one JSON object in a file: "isEnabled" (boolean) and "blacklistedApps"
// (array of strings) written by the application, and read-only settings the user may add by hand
// ("remoteConfigURL", "downloadPageHost", "closeButtonSide"). Every read and write goes to the
// file, so edits made while the application runs are neither missed nor overwritten, and every key
// the application does not write is kept as it is.
//
// Writes are atomic and skipped when they would not change the stored value. A file that cannot be
// parsed as a JSON object is moved aside to "<file>.corrupt-<UTC time>" with one line on the
// output, and never written over; a file that exists but cannot be read is never replaced.
// Main thread only.
class JsonDefaults final : public platform::Defaults {
public:
    JsonDefaults(std::filesystem::path file, platform::Output& output);

    // $XDG_CONFIG_HOME/wickerlane/defaults.json (default ~/.config/wickerlane/defaults.json).
    static std::filesystem::path defaultFilePath();

    bool boolForKey(std::string_view key) override;
    std::optional<std::vector<std::string>> stringArrayForKey(std::string_view key) override;
    std::optional<std::string> stringForKey(std::string_view key) override;
    void setBool(std::string_view key, bool value) override;
    void setStringArray(std::string_view key, const std::vector<std::string>& value) override;

private:
    struct Stored {
        nlohmann::ordered_json document = nlohmann::ordered_json::object();
        // Why the file must not be replaced; empty when it may be.
        std::string keepReason;
    };

    Stored load();
    // Moves the unparseable file out of the way; false (with the reason) when it stays in place.
    bool moveAside(const std::string& parseError, std::string& failure);
    std::optional<nlohmann::ordered_json> value(std::string_view key);
    void store(std::string_view key, nlohmann::ordered_json value);

    std::filesystem::path file_;
    platform::Output& output_;
};

}  // namespace wl::desktop::xdg
