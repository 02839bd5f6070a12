#pragma once

#include <thread>

namespace wl::desktop::qt {

// Reads the system's font configuration (fontconfig's XML files and font caches) on a thread of
// its own while the toolkit starts. The first text Wickerlane measures, on the main thread, would
// otherwise read it there: 9 ms on a quiet machine, several times that on a busy one, in the loop
// turn where the tray icon is shown. The configuration is fontconfig's one process-wide copy, so
// the toolkit's fonts find it loaded. The thread ends once it is read; the destructor waits for it.
class FontConfigurationReadAhead {
public:
    FontConfigurationReadAhead();
    ~FontConfigurationReadAhead();
    FontConfigurationReadAhead(const FontConfigurationReadAhead&) = delete;
    FontConfigurationReadAhead& operator=(const FontConfigurationReadAhead&) = delete;

private:
    std::thread reader_;
};

}  // namespace wl::desktop::qt
