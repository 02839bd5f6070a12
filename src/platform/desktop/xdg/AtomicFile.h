#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace wl::desktop::xdg {

// Replaces the file at `path` with `contents` so that a reader, or the next start after a crash
// or power loss, sees either the old file or the new one, never a mix: a temporary file in the
// same directory, written and fsync'ed, renamed over the old one, then the directory fsync'ed.
// Missing directories are created with mode 0700; the file gets mode 0600. A regular file that
// already holds exactly `contents` with mode 0600 is left as it is. None on success,
// otherwise "Could not write <path>: <reason>"; on failure the old file is left untouched and
// no temporary file is left behind.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path,
                                               std::string_view contents);

}  // namespace wl::desktop::xdg
