#pragma once

#include <filesystem>

#include "support/Deadline.h"

namespace wl::test {

// Ends every process that still runs with `home` as its HOME: what a private desktop's programs
// started and did not end themselves, such as the accessibility bus's daemon, whose launcher the
// session bus started and which a launcher killed by the X server's end never stops. A process
// that is still there at `deadline` after SIGTERM is killed. Processes of other users, and those
// whose environment cannot be read, are left alone.
void endProcessesOfHome(const std::filesystem::path& home, const Deadline& deadline = Deadline());

}  // namespace wl::test
