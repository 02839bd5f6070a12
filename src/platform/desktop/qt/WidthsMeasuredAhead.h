#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/TextMeasure.h"

namespace wl::desktop::qt {

// Measures texts that a coming menu build will measure, a few milliseconds per turn of the run
// loop, so that the build only looks their widths up in the measure's cache: a thousand names
// measured in one turn would keep a click on the tray icon waiting for tens of milliseconds, more
// on a loaded machine. Main thread only.
class WidthsMeasuredAhead {
public:
    // How much of one turn the measuring may take.
    static constexpr std::chrono::milliseconds kSlice{3};

    // `measure` must remember what it measured (QtTextMeasure does); `measure` and `loop` must
    // outlive this object.
    WidthsMeasuredAhead(platform::TextMeasure& measure, platform::RunLoop& loop);
    ~WidthsMeasuredAhead();
    WidthsMeasuredAhead(const WidthsMeasuredAhead&) = delete;
    WidthsMeasuredAhead& operator=(const WidthsMeasuredAhead&) = delete;

    // Measures `texts` at `pointSize`, starting in a later turn, then calls `measured` in a turn
    // after the last slice. A new call drops the measuring still under way: its `measured` is
    // never called, nor is any after this object is gone.
    void measure(std::vector<std::string> texts, double pointSize, std::function<void()> measured);

private:
    struct Job {
        std::vector<std::string> texts;
        std::size_t next = 0;
        double pointSize = 0;
        std::function<void()> measured;
    };

    void queueSlice(const std::shared_ptr<Job>& job);
    void measureSlice(Job& job);

    platform::TextMeasure& measure_;
    platform::RunLoop& loop_;
    std::shared_ptr<Job> job_;  // the only owner: a queued slice of a dropped job finds nothing
};

}  // namespace wl::desktop::qt
