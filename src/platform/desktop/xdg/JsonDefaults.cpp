/*
 * Keeps settings without a cache: getters go through value(), setters through store(), and both
 * begin by loading the whole file. load() gives an empty document when there is no file, and tries
 * to move a file that does not parse out of the way first, so even a getter can rename it. When
 * the file has to stay where it is, load() also gives a reason; store() reports that and writes
 * nothing, while getters simply find no value.
 */
#include "platform/desktop/xdg/JsonDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/desktop/xdg/AtomicFile.h"
#include "platform/desktop/xdg/XdgDirs.h"

namespace wl::desktop::xdg {
namespace {

using Json = nlohmann::ordered_json;

struct FileText {
    std::string text;
    int error = 0;  // errno of the failed open or read; 0 on success
};

// Reads to the end of the file. After a failed read `text` may hold the part that came before, so
// `error` has to be looked at first.
FileText readWholeFile(const std::filesystem::path& path) {
    FileText result;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count == 0) {
            break;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Saved before close(), which may change errno.
            result.error = errno;
            break;
        }
        result.text.append(buffer, static_cast<std::size_t>(count));
    }
    close(fd);
    return result;
}

// Exact to the second only: two calls within one second give the same text, which is why
// moveAside() can need a number after it.
std::string utcTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Renames without ever replacing an existing file, so an earlier corrupt copy is not lost.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // These two mean that the flag is not supported. Any other error goes back to the caller,
    // which tries another name on EEXIST.
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without RENAME_NOREPLACE: link() refuses an existing name just the same.
    if (link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    // Until this line the file has both names, so stopping in between loses nothing.
    unlink(from.c_str());
    return 0;
}

}  // namespace

JsonDefaults::JsonDefaults(std::filesystem::path file, platform::Output& output)
    : file_(std::move(file)), output_(output) {}

std::filesystem::path JsonDefaults::defaultFilePath() {
    return configHome() / "wickerlane" / "defaults.json";
}

// A missing key and a value of another type both read as false; a stored 1 or "true" is not
// converted.
bool JsonDefaults::boolForKey(std::string_view key) {
    std::optional<Json> stored = value(key);
    return stored && stored->is_boolean() && stored->get<bool>();
}

std::optional<std::vector<std::string>> JsonDefaults::stringArrayForKey(std::string_view key) {
    std::optional<Json> stored = value(key);
    if (!stored || !stored->is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> strings;
    for (const Json& element : *stored) {
        // One element of another type rejects the whole array: ["a", 1] gives none, not ["a"]. An
        // empty array gives an empty vector.
        if (!element.is_string()) {
            return std::nullopt;
        }
        strings.push_back(element.get<std::string>());
    }
    return strings;
}

std::optional<std::string> JsonDefaults::stringForKey(std::string_view key) {
    std::optional<Json> stored = value(key);
    if (!stored || !stored->is_string()) {
        return std::nullopt;
    }
    return stored->get<std::string>();
}

void JsonDefaults::setBool(std::string_view key, bool value) {
    store(key, Json(value));
}

void JsonDefaults::setStringArray(std::string_view key, const std::vector<std::string>& value) {
    store(key, Json(value));
}

std::optional<Json> JsonDefaults::value(std::string_view key) {
    Stored stored = load();
    auto found = stored.document.find(key);
    if (found == stored.document.end()) {
        return std::nullopt;
    }
    return std::move(*found);
}

void JsonDefaults::store(std::string_view key, Json value) {
    Stored stored = load();
    // The document is empty in this case, so writing it would replace the user's whole file with
    // this one key.
    if (!stored.keepReason.empty()) {
        output_.writeLine("Not saving settings to " + file_.string() + ": " + stored.keepReason);
        return;
    }
    auto found = stored.document.find(key);
    // Only a key that is present can skip the write: setting false for a missing key is still
    // stored, though boolForKey() reads the same either way.
    if (found != stored.document.end() && *found == value) {
        return;
    }
    stored.document[std::string(key)] = std::move(value);
    if (auto failure = writeFileAtomically(file_, stored.document.dump(2) + "\n")) {
        output_.writeLine(*failure);
    }
}

JsonDefaults::Stored JsonDefaults::load() {
    Stored stored;
    const FileText file = readWholeFile(file_);
    // ENOTDIR means that a part of the path is not a directory. Either way there is no file to
    // protect, so no reason is given.
    if (file.error == ENOENT || file.error == ENOTDIR) {
        return stored;
    }
    if (file.error != 0) {
        stored.keepReason = "could not read it (" + std::string(std::strerror(file.error)) + ")";
        return stored;
    }
    std::string parseError;
    try {
        // An empty file throws here as well and is moved aside like any other that does not parse.
        Json document = Json::parse(file.text);
        if (document.is_object()) {
            stored.document = std::move(document);
            return stored;
        }
        parseError = "it holds JSON but not an object";
    } catch (const Json::exception& exception) {
        parseError = exception.what();
    }
    std::string failure;
    if (!moveAside(parseError, failure)) {
        stored.keepReason = failure;
    }
    return stored;
}

bool JsonDefaults::moveAside(const std::string& parseError, std::string& failure) {
    const std::string base = file_.string() + ".corrupt-" + utcTimestamp();
    std::filesystem::path aside = base;
    int error = EEXIST;
    // `attempt` is the number the next name will get: the bare name is tried first, then "-2",
    // "-3" and so on up to "-98". Starting from EEXIST enters the loop, and success or any other
    // error ends it.
    for (int attempt = 2; error == EEXIST && attempt < 100; ++attempt) {
        error = renameNoReplace(file_, aside);
        if (error == EEXIST) {
            aside = base + "-" + std::to_string(attempt);
        }
    }
    if (error != 0) {
        failure = "it cannot be parsed (" + parseError + ") and could not be moved aside (" +
                  std::strerror(error) + ")";
        output_.writeLine("Settings file " + file_.string() + " cannot be parsed (" + parseError +
                          ") and could not be moved aside: " + std::strerror(error));
        return false;
    }
    output_.writeLine("Settings file " + file_.string() + " could not be parsed (" + parseError +
                      "); moved it to " + aside.string() + " and started from defaults");
    return true;
}

}  // namespace wl::desktop::xdg
