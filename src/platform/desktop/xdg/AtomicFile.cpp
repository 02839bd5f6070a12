#include "platform/desktop/xdg/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace wl::desktop::xdg {
namespace {

// Closes the descriptor it owns on every path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting a failure of close itself (a delayed write error).
    int reset() { return fd_ >= 0 ? close(std::exchange(fd_, -1)) : 0; }

private:
    int fd_;
};

std::string reasonFromErrno(int error) {
    return std::strerror(error);
}

// mkdir -p with mode 0700 for what it creates; an existing directory is left as it is.
int createDirectories(const std::filesystem::path& dir) {
    if (dir.empty()) {
        return 0;
    }
    struct stat info {};
    if (stat(dir.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    if (errno != ENOENT) {
        return errno;
    }
    if (dir.has_parent_path() && dir.parent_path() != dir) {
        if (int error = createDirectories(dir.parent_path()); error != 0) {
            return error;
        }
    }
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return errno;
    }
    return 0;
}

int writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Best effort: the new file is in place either way, and some file systems cannot sync a
// directory at all.
void syncDirectory(const std::filesystem::path& dir) {
    FileDescriptor fd(open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) {
        fsync(fd.get());
    }
}

// Whether `path` is already what a write of `contents` would leave: a regular file of mode 0600
// holding exactly those bytes. Settings and the autostart entry are written again at every start,
// mostly unchanged, and each write waits for the disk twice.
bool holdsAlready(const std::filesystem::path& path, std::string_view contents) {
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        (info.st_mode & 07777) != 0600 || info.st_size != static_cast<off_t>(contents.size())) {
        return false;
    }
    std::string held(contents.size() + 1, '\0');  // one more, to see a file that grew meanwhile
    std::size_t got = 0;
    while (got < held.size()) {
        const ssize_t read = ::read(fd.get(), held.data() + got, held.size() - got);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    return got == contents.size() && std::string_view(held.data(), got) == contents;
}

// Writes the temporary file and renames it into place; the error number, or 0.
int replaceWithTemporary(const std::filesystem::path& path, std::string_view contents) {
    const std::filesystem::path dir = path.parent_path();
    std::string temporary = path.string() + ".tmp-XXXXXX";
    // mkstemp creates the file with mode 0600.
    FileDescriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        return errno;
    }
    int error = writeAll(fd.get(), contents);
    if (error == 0 && fsync(fd.get()) != 0) {
        error = errno;
    }
    if (fd.reset() != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
        return error;
    }
    // The rename is durable only once the directory entry is on disk.
    syncDirectory(dir);
    return 0;
}

}  // namespace

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path,
                                               std::string_view contents) {
    if (holdsAlready(path, contents)) {
        return std::nullopt;
    }
    int error = createDirectories(path.parent_path());
    if (error == 0) {
        error = replaceWithTemporary(path, contents);
    }
    if (error != 0) {
        return "Could not write " + path.string() + ": " + reasonFromErrno(error);
    }
    return std::nullopt;
}

}  // namespace wl::desktop::xdg
