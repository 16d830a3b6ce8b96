/*
 * Runs a counter on a bare object with a text and a sound, and compares what the text shows with a
 * computed list of values. A test calls StartCounting, then Shown steps frames against the
 * real-time clock and keeps each change of the text, and Range supplies the expected sequence. All
 * the tests share the fixture's way of building the object, with the counter added after the
 * components it works with.
 */
#include "gameplay/DelayedCounter.h"

#include <gtest/gtest.h>

#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

namespace {

struct CounterFixture : ::testing::Test {
    hrtest::TestRuntime t;
    hr::GameObject& object = t.rt().CreateObject("CoinCounter");
    hr::Text& text = object.AddComponent<hr::Text>();
    hr::AudioSource& sound = object.AddComponent<hr::AudioSource>();
    DelayedCounter& counter = object.AddComponent<DelayedCounter>();
    CounterFixture() { sound.clip = std::make_shared<hr::AudioClip>(hr::AudioClip{"Count", 0.5}); }

    // The distinct values shown, frame by frame, until the count ends.
    std::vector<std::string> Shown(double seconds) {
        std::vector<std::string> out;
        const double end = t.rt().clock().realTime + seconds;
        while (t.rt().clock().realTime < end) {
            // Sampled before the frame runs, so the value StartCounting leaves on the text is
            // caught. An equal neighbour is dropped, since a value can stand for several frames.
            if (out.empty() || out.back() != text.text) out.push_back(text.text);
            t.RunFrames(1);
        }
        // Catches a change made by the last frame. Calling back() needs a non-empty list, so
        // seconds must be above zero.
        if (out.back() != text.text) out.push_back(text.text);
        return out;
    }
    static std::vector<std::string> Range(int from, int to, int step) {
        std::vector<std::string> out;
        for (int v = from; v <= to; v += step)
            out.push_back(std::to_string(v));
        return out;
    }
};

TEST_F(CounterFixture, CountsInStepsOfAFiftiethInRealTime) {
    auto withEnd = [](std::vector<std::string> v, const std::string& end) {
        // Range(1, 491, 10) stops at 491 because the next step, 501, would pass 500. The end value
        // is therefore appended.
        if (v.empty() || v.back() != end) v.push_back(end);
        return v;
    };
    const struct {
        int start, end;
        std::vector<std::string> shown;
        double seconds;  // about how long the count runs
    } rows[] = {
        {1, 500, withEnd(Range(1, 491, 10), "500"), 5.0},
        {1, 30, Range(1, 30, 1), 3.0},
        {40, 80, Range(40, 80, 1), 4.1},
        {5, 3, {"3"}, 0.0},  // nothing to count: the end stands at once
    };
    hr::Time::SetTimeScale(0);  // the outcome screens stop the game; the count goes on
    for (const auto& r : rows) {
        text.text = "";
        // The expected lists hold no empty string, so the first number must be on the text before
        // this call returns.
        counter.StartCounting(r.start, r.end);
        EXPECT_EQ(sound.isPlaying(), r.start <= r.end);
        const double begun = t.rt().clock().realTime;
        const std::vector<std::string> shown =
            Shown(r.seconds * 1.25 + 0.5);  // waits end on frames
        EXPECT_EQ(shown, r.shown) << r.start << ".." << r.end << ": " << shown.size() << " values, "
                                  << shown.back();
        EXPECT_FALSE(sound.isPlaying());
        EXPECT_GE(t.LogTime("start " + std::to_string(r.start) + " end" + std::to_string(r.end)),
                  begun - 1e-9);
    }
}

TEST_F(CounterFixture, ANewCountStopsTheOneRunning) {
    counter.StartCounting(1, 100);
    t.RunSeconds(1);
    counter.StartCounting(40, 80);
    // One second leaves the count to 100 unfinished. If it still ran, its numbers would mix into
    // this list.
    const std::vector<std::string> shown = Shown(5);
    EXPECT_EQ(shown, Range(40, 80, 1));
}

}  // namespace
