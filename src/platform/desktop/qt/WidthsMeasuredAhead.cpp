#include "platform/desktop/qt/WidthsMeasuredAhead.h"

#include <utility>

namespace wl::desktop::qt {

WidthsMeasuredAhead::WidthsMeasuredAhead(platform::TextMeasure& measure, platform::RunLoop& loop)
    : measure_(measure), loop_(loop) {}

WidthsMeasuredAhead::~WidthsMeasuredAhead() = default;

void WidthsMeasuredAhead::measure(std::vector<std::string> texts, double pointSize,
                                  std::function<void()> measured) {
    job_ = std::make_shared<Job>(Job{std::move(texts), 0, pointSize, std::move(measured)});
    queueSlice(job_);
}

void WidthsMeasuredAhead::queueSlice(const std::shared_ptr<Job>& job) {
    // The weak reference is checked before `this` is touched: the job goes with this object.
    loop_.dispatchAsync([this, weak = std::weak_ptr<Job>(job)] {
        if (const auto job = weak.lock()) {
            measureSlice(*job);
        }
    });
}

void WidthsMeasuredAhead::measureSlice(Job& job) {
    const auto sliceEnd = std::chrono::steady_clock::now() + kSlice;
    while (job.next < job.texts.size()) {
        measure_.widthOfString(job.texts[job.next++], job.pointSize);
        if (std::chrono::steady_clock::now() >= sliceEnd) {
            break;
        }
    }
    if (job.next < job.texts.size()) {
        queueSlice(job_);
        return;
    }
    // In a turn of its own: what `measured` starts (a menu build) is not added to this slice.
    loop_.dispatchAsync([this, weak = std::weak_ptr<Job>(job_)] {
        if (const auto job = weak.lock()) {
            // Let go of the job before calling out: `measured` may start the next one.
            const std::function<void()> measured = std::move(job->measured);
            job_.reset();
            measured();
        }
    });
}

}  // namespace wl::desktop::qt
