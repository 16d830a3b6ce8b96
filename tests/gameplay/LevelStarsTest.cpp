// The stars of a won level, from its time against the par and how well the rig is parked.
#include "gameplay/LevelStars.h"

#include <gtest/gtest.h>

#include "support/TestRuntime.h"

namespace {

TEST(LevelStars, TimeAgainstParAndParkingEachEarnAStar) {
    const struct {
        const char* what;
        float seconds, par, metres, degrees;
        int stars;
        bool inTime, parked;
        long long limit;
    } rows[] = {
        {"the par and a clean park", 24.5f, 24.5f, 0.2f, 1, 3, true, true, 31},
        // 24.5 s and a quarter is 30.6 s: the limit is the next whole second, judged on the
        // whole seconds shown.
        {"shows 00:31, the limit", 31.9f, 24.5f, 0.2f, 1, 3, true, true, 31},
        {"shows 00:32", 32.0f, 24.5f, 0.2f, 1, 2, false, true, 31},
        {"on time, parked off the line", 20, 24.5f, 0.8f, 1, 2, true, false, 31},
        {"on time, parked askew", 20, 24.5f, 0.1f, 6, 2, true, false, 31},
        {"the parking limits themselves", 20, 24.5f, 0.5f, -4, 3, true, true, 31},
        {"slow and sloppy: delivered still earns one", 90, 24.5f, 2, 20, 1, false, false, 31},
        {"no par: any time", 500, 0, 0.2f, 1, 3, true, true, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const StarRating rating = LevelStars::Rate(r.seconds, r.par, r.metres, r.degrees);
        EXPECT_EQ(rating.stars, r.stars);
        EXPECT_EQ(rating.inTime, r.inTime);
        EXPECT_EQ(rating.parked, r.parked);
        EXPECT_EQ(rating.timeLimit, r.limit);
    }
}

// The complete screen's list says what each star needed, ticked or crossed.
TEST(LevelStars, TheListSaysWhatEachStarNeeded) {
    hrtest::TestRuntime t;
    hr::Text& text = t.rt().CreateObject("StarsNeeded").AddComponent<hr::Text>();
    LevelStars::ShowNeeded(text, LevelStars::Rate(40, 24.5f, 0.3f, 2));
    EXPECT_EQ(text.text,
              "\xE2\x9C\x93 Delivered\n\xE2\x9C\x97 Time 00:31 or less\n"
              "\xE2\x9C\x93 Parked within 0.5 m and 4\xC2\xB0");
    LevelStars::ShowNeeded(text, LevelStars::Rate(40, 0, 3, 2));
    EXPECT_EQ(text.text,
              "\xE2\x9C\x93 Delivered\n\xE2\x9C\x93 Any time\n"
              "\xE2\x9C\x97 Parked within 0.5 m and 4\xC2\xB0");
}

}  // namespace
