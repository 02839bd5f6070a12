#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wl::desktop::net {

// How a read to the end of a descriptor ended.
enum class ReadOutcome {
    Whole,     // the writer closed its end; `output` holds all it wrote
    TooLarge,  // it wrote more than the limit; `output` holds what came before
    Failed,    // the read failed; `output` holds what came before
};

// Reads `fd` to its end into `output`, at most `limit` bytes in all.
ReadOutcome readToEnd(int fd, std::size_t limit, std::string& output);

// What a descriptor written to is, for what happens when its reader has gone.
enum class Descriptor {
    Pipe,    // the writer gets SIGPIPE, as any pipe's writer
    Socket,  // the write fails with EPIPE, and no signal is raised
};

// Writes all of `text` to `fd`; false when the reader went away or the write failed first.
bool writeAll(int fd, std::string_view text, Descriptor kind);

}  // namespace wl::desktop::net
