#include "platform/desktop/x11/SettingsChangeWatch.h"

#include <gio/gio.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <system_error>
#include <utility>

namespace wl::desktop::x11 {

namespace {

// Everything that can change what a file in the folder holds: written in place (also by a writer
// that keeps it open), created, removed, renamed over, its permissions; and the folder itself
// going away.
constexpr std::uint32_t kFolderEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE |
                                        IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                        IN_MOVE_SELF | IN_ONLYDIR;

bool isFolder(const std::filesystem::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

SettingsChangeWatch::SettingsChangeWatch(DesktopRunLoop& loop, std::function<void()> onChange)
    : onChange_(std::move(onChange)), inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (inotify_ >= 0) {
        readable_ = loop.watchReadable(inotify_, [this] { readEvents(); });
    }
}

SettingsChangeWatch::~SettingsChangeWatch() {
    for (auto& [key, watch] : keys_) {
        g_signal_handler_disconnect(watch.settings, watch.handler);
        g_object_unref(watch.settings);
    }
    readable_.cancel();
    if (inotify_ >= 0) {
        ::close(inotify_);
    }
}

bool SettingsChangeWatch::watch(const TitleLayoutSources& sources) {
    if (sources.gsettings) {
        watchGSettings(*sources.gsettings);
    }
    return watchFiles(sources.files);
}

bool SettingsChangeWatch::watchFiles(const std::vector<std::filesystem::path>& files) {
    if (!readable_.isActive()) {
        return files.empty();
    }
    std::map<int, FolderWatch> watches;
    for (const std::filesystem::path& file : files) {
        // The nearest folder that exists, and the name in it that leads to the file: a file in a
        // folder made later shows first as that folder's creation.
        std::filesystem::path folder = file.parent_path();
        std::string name = file.filename();
        while (!isFolder(folder) && folder.has_relative_path()) {
            name = folder.filename();
            folder = folder.parent_path();
        }
        addFolderWatch(folder, name, watches);
        // A link's target changes in its own folder.
        std::error_code error;
        if (std::filesystem::is_symlink(file, error)) {
            const auto target = std::filesystem::weakly_canonical(file, error);
            if (!error) {
                addFolderWatch(target.parent_path(), target.filename(), watches);
            }
        }
    }
    // Folders no longer wanted stop; a folder watched again keeps its descriptor.
    for (const auto& [descriptor, watch] : folders_) {
        if (!watches.contains(descriptor)) {
            ::inotify_rm_watch(inotify_, descriptor);
        }
    }
    folders_ = std::move(watches);
    return true;
}

void SettingsChangeWatch::addFolderWatch(const std::filesystem::path& folder,
                                         const std::string& name,
                                         std::map<int, FolderWatch>& watches) const {
    const int descriptor = ::inotify_add_watch(inotify_, folder.c_str(), kFolderEvents);
    if (descriptor < 0) {
        return;  // an unreadable folder: its files cannot be read either
    }
    FolderWatch& watch = watches[descriptor];
    watch.descriptor = descriptor;
    watch.names.insert(name);
}

void SettingsChangeWatch::watchGSettings(const GSettingsKey& key) {
    if (keys_.contains(key)) {
        return;
    }
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) {
        return;
    }
    // Asking GSettings for a schema that is not installed would abort the process.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, key.schema.c_str(), TRUE);
    if (schema == nullptr) {
        return;
    }
    if (g_settings_schema_has_key(schema, key.key.c_str())) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        const std::string signal = "changed::" + key.key;
        const gulong handler =
            g_signal_connect(settings, signal.c_str(), G_CALLBACK(onKeyChanged), this);
        // GSettings reports a change only of a key that was read since the object was made.
        g_free(g_settings_get_string(settings, key.key.c_str()));
        keys_.emplace(key, KeyWatch{settings, handler});
    }
    g_settings_schema_unref(schema);
}

void SettingsChangeWatch::onKeyChanged(GSettings*, const char*, void* self) {
    static_cast<SettingsChangeWatch*>(self)->changed();
}

void SettingsChangeWatch::readEvents() {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    bool relevant = false;
    for (;;) {
        const ssize_t length = ::read(inotify_, buffer.data(), buffer.size());
        if (length <= 0) {
            break;  // EAGAIN: all read
        }
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                relevant = true;  // events were lost: anything may have changed
                continue;
            }
            const auto watch = folders_.find(event->wd);
            if (watch == folders_.end()) {
                continue;  // a folder no longer watched
            }
            if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
                relevant = true;
            } else if (event->len > 0 && watch->second.names.contains(event->name)) {
                relevant = true;
            }
        }
    }
    if (relevant) {
        changed();
    }
}

void SettingsChangeWatch::changed() {
    if (onChange_) {
        onChange_();
    }
}

}  // namespace wl::desktop::x11
