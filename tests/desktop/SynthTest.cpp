// The made sounds: a clip's name picks its kind, and every kind is heard.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/Synth.h"

namespace {

using hr::desktop::SoundKind;

TEST(Synth, ClipNamesPickTheirSound) {
    struct Case {
        const char* name;
        double length;
        SoundKind kind;
    };
    const Case cases[] = {
        {"Open Road", 148.2, SoundKind::Music}, {"ButtonTap", 0.12, SoundKind::Click},
        {"KeyClick", 0.06, SoundKind::Typing},  {"CoinsCounting", 1, SoundKind::Coin},
        {"GateOpen", 1.5, SoundKind::Gate},     {"TrailerCoupling", 0.5, SoundKind::Coupling},
        {"LevelComplete", 2, SoundKind::Win},   {"LevelFailed", 2, SoundKind::Fail},
        {"EngineLoop", 2, SoundKind::Engine},   {"Whatever", 0.3, SoundKind::Blip},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports each clip
    // that gets the wrong kind.
    for (const Case& c : cases)
        EXPECT_EQ(hr::desktop::KindOf(c.name, c.length), c.kind) << c.name;
}

TEST(Synth, EveryKindIsHeardAndStaysInRange) {
    // Walks the enum by number, so it relies on Blip staying the last enumerator; a kind added
    // after it would go untested.
    for (int k = 0; k <= static_cast<int>(SoundKind::Blip); ++k) {
        hr::desktop::Synth synth(static_cast<SoundKind>(k), 7, 48000);
        double energy = 0;
        float peak = 0;
        // 9600 samples at 48000 a second make 0.2 s; the divisor and the expected time below must
        // change with this count.
        for (int i = 0; i < 4800 * 2; ++i) {  // the first 0.2 s
            const float s = synth.Next(1.5f);
            energy += s * s;
            peak = std::max(peak, std::fabs(s));
        }
        // The root mean square over the run: the squares must sum to more than 0.96 (9600 × 0.01²)
        // to pass.
        EXPECT_GT(std::sqrt(energy / 9600), 0.01) << "kind " << k << " is silent";
        EXPECT_LE(peak, 1.0f) << "kind " << k;
        EXPECT_NEAR(synth.time(), 0.2, 1e-9);
    }
}

}  // namespace
