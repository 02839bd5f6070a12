// Names measured ahead of a menu build, a slice per turn of the real Qt run loop.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <string>
#include <vector>

#include "platform/TextMeasure.h"
#include "platform/desktop/qt/QtRunLoop.h"
#include "platform/desktop/qt/WidthsMeasuredAhead.h"

namespace wl::desktop::qt {
namespace {

using std::chrono::steady_clock;

// Takes a fixed time per text, as text shaping does, and records what it was asked.
class SlowMeasure final : public platform::TextMeasure {
public:
    double widthOfString(std::string_view text, double pointSize) override {
        const auto end = steady_clock::now() + std::chrono::microseconds(200);
        while (steady_clock::now() < end) {
        }
        texts.emplace_back(text);
        sizes.push_back(pointSize);
        return 10;
    }

    std::vector<std::string> texts;
    std::vector<double> sizes;
};

std::vector<std::string> names(const std::string& prefix, int count) {
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(prefix + std::to_string(i));
    }
    return result;
}

// A hundred texts take about 20 ms: work queued meanwhile (a click, a redraw) runs between two
// slices, not after all of them, and every text is measured once, in order, before `measured`.
TEST(WidthsMeasuredAhead, MeasuresEveryTextInOrderAndLetsOtherWorkRunBetweenSlices) {
    QtRunLoop loop;
    SlowMeasure measure;
    WidthsMeasuredAhead ahead(measure, loop);
    const auto texts = names("Application ", 100);
    std::size_t measuredBeforeDone = 0;
    bool done = false;
    ahead.measure(texts, 13, [&] {
        measuredBeforeDone = measure.texts.size();
        done = true;
    });
    EXPECT_TRUE(measure.texts.empty());  // never inside the call
    std::size_t seenByOtherWork = 0;
    loop.dispatchAsync([&] { seenByOtherWork = measure.texts.size(); });

    ASSERT_TRUE(QTest::qWaitFor([&done] { return done; }));
    EXPECT_GT(seenByOtherWork, 0u);
    EXPECT_LT(seenByOtherWork, texts.size());
    EXPECT_EQ(measure.texts, texts);
    EXPECT_EQ(measuredBeforeDone, texts.size());
    EXPECT_EQ(measure.sizes, std::vector<double>(texts.size(), 13));
}

// A newer list (the entries changed again) replaces the one under way, whose `measured` never
// comes; nothing is measured or called once the object is gone.
TEST(WidthsMeasuredAhead, ANewerListReplacesTheOneUnderWayAndNothingOutlivesTheObject) {
    QtRunLoop loop;
    SlowMeasure measure;
    bool olderDone = false;
    bool newerDone = false;
    {
        WidthsMeasuredAhead ahead(measure, loop);
        ahead.measure(names("Old ", 100), 13, [&olderDone] { olderDone = true; });
        loop.dispatchAsync(
            [&] { ahead.measure(names("New ", 3), 11, [&newerDone] { newerDone = true; }); });
        ASSERT_TRUE(QTest::qWaitFor([&newerDone] { return newerDone; }));
        EXPECT_FALSE(olderDone);
        ASSERT_GE(measure.texts.size(), 3u);
        EXPECT_LT(measure.texts.size(), 103u);
        EXPECT_EQ(std::vector<std::string>(measure.texts.end() - 3, measure.texts.end()),
                  names("New ", 3));

        ahead.measure(names("Dropped ", 100), 13, [&olderDone] { olderDone = true; });
    }
    const std::size_t measuredBefore = measure.texts.size();
    bool turned = false;
    loop.dispatchAsync([&turned] { turned = true; });
    ASSERT_TRUE(QTest::qWaitFor([&turned] { return turned; }));
    EXPECT_EQ(measure.texts.size(), measuredBefore);
    EXPECT_FALSE(olderDone);
}

}  // namespace
}  // namespace wl::desktop::qt
