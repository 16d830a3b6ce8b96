// The driving keys the player rebinds: one key an action, kept across launches.
#include "platform/vehicle/KeyBindings.h"

#include <gtest/gtest.h>

#include "platform/device/PlayerPrefs.h"
#include "support/TestRuntime.h"

namespace {

using hr::DrivingAction;
using hr::KeyBindings;

TEST(KeyBindings, ARebindIsKeptAndTakesTheKeyFromTheActionThatHadIt) {
    hrtest::TestRuntime t;
    EXPECT_EQ(KeyBindings::Get().KeyFor(DrivingAction::Throttle), "W");
    ASSERT_TRUE(KeyBindings::Get().Bind(DrivingAction::Throttle, "I"));
    // "A" steers left; given to the brake, the left turn takes the brake's old "S".
    ASSERT_TRUE(KeyBindings::Get().Bind(DrivingAction::Brake, "A"));
    // An empty key is refused and changes nothing: Right still reads "D" after the boot below.
    EXPECT_FALSE(KeyBindings::Get().Bind(DrivingAction::Right, ""));
    // The checks after this boot read what was kept. No line here calls Save, so a caller of Bind
    // need not do so either.
    t.Boot();
    const KeyBindings& keys = KeyBindings::Get();
    EXPECT_EQ(keys.KeyFor(DrivingAction::Throttle), "I");
    EXPECT_EQ(keys.KeyFor(DrivingAction::Brake), "A");
    EXPECT_EQ(keys.KeyFor(DrivingAction::Left), "S");
    EXPECT_EQ(keys.KeyFor(DrivingAction::Right), "D");
    // The reset has to outlast a boot as well: the brake gets back the "S" that Left held since
    // the swap.
    KeyBindings::Get().ResetToDefaults();
    t.Boot();
    EXPECT_EQ(KeyBindings::Get().KeyFor(DrivingAction::Brake), "S");
}

TEST(KeyBindings, KeptKeysThatClashOrAreEmptyGiveTheDefaultsBackWithALine) {
    const struct {
        const char* left;
        const char* right;
    } rows[] = {
        {"D", "D"},  // two actions on one key
        {"", "D"},   // an action with none
    };
    for (const auto& r : rows) {
        hrtest::TestRuntime t;
        // Written straight into the prefs because Bind could not produce these rows: it swaps a
        // taken key and refuses an empty one.
        hr::PlayerPrefs::SetString("keys.left", r.left);
        hr::PlayerPrefs::SetString("keys.right", r.right);
        // A valid key of its own, yet "W" is expected below: one bad entry discards the whole kept
        // set, not just the keys at fault.
        hr::PlayerPrefs::SetString("keys.throttle", "I");
        ASSERT_TRUE(hr::PlayerPrefs::Save());
        t.Boot();
        EXPECT_EQ(KeyBindings::Get().KeyFor(DrivingAction::Left), "A") << r.left;
        EXPECT_EQ(KeyBindings::Get().KeyFor(DrivingAction::Throttle), "W") << r.left;
        EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 1) << r.left;
    }
}

TEST(KeyBindings, ListeningEndsWithTheBind) {
    hrtest::TestRuntime t;
    KeyBindings& keys = KeyBindings::Get();
    keys.Listen(DrivingAction::Handbrake);
    ASSERT_EQ(keys.Listening(), DrivingAction::Handbrake);
    // Bind itself ends the listening, so the caller has nothing to clear afterwards.
    keys.Bind(*keys.Listening(), "Left Shift");
    EXPECT_FALSE(keys.Listening().has_value());
    EXPECT_EQ(keys.KeyFor(DrivingAction::Handbrake), "Left Shift");
    EXPECT_EQ(KeyBindings::ActionNamed("handbrake"), DrivingAction::Handbrake);
    // An unknown name gives an empty optional, so callers must check before dereferencing.
    EXPECT_FALSE(KeyBindings::ActionNamed("horn").has_value());
}

}  // namespace
