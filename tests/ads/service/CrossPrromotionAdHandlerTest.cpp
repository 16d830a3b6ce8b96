/*
 * Drives a cross-promotion card through its display, rotation and button. The fixture builds a
 * game object with optional text, icon and button children and wires them into a
 * CrossPrromotionAdHandler; a test then adjusts the handler's fields and runs frames, during which
 * the handler fills the card. Fields must be set between Make and the first frame to affect the
 * first display. Opened addresses are read back from the device's list.
 */
#include "ads/service/CrossPrromotionAdHandler.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "support/TestRuntime.h"

namespace TovrinStudio {
namespace {

// A card with optional name text, icon and button on one object.
class Card : public ::testing::Test {
  protected:
    // A part that is switched off stays a null pointer in the handler, which is how the partial
    // cards are made. A second call builds a further card and points name, image and button at the
    // new parts; the first card lives on in the runtime.
    CrossPrromotionAdHandler& Make(std::vector<CrossPromotionAd> ads, bool text = true,
                                   bool icon = true, bool button = true) {
        hr::GameObject& o = t.rt().CreateObject("Card");
        if (text) name = &o.CreateChild("Name").AddComponent<hr::Text>();
        if (icon) image = &o.CreateChild("Icon").AddComponent<hr::Image>();
        // The bool parameter hides the member of the same name, hence this->button.
        if (button) this->button = &o.CreateChild("Open").AddComponent<hr::Button>();
        auto& h = o.AddComponent<CrossPrromotionAdHandler>();
        h.ads = std::move(ads);
        h.appNameText = name;
        h.iconHolder = image;
        h.urlOpenerBtn = this->button;
        return h;
    }
    const std::vector<std::string>& Opened() { return hr::Device::Get().OpenedUrls(); }

    hrtest::TestRuntime t;
    hr::Text* name = nullptr;
    hr::Image* image = nullptr;
    hr::Button* button = nullptr;
};

const std::vector<CrossPromotionAd> kThree = {
    {"Bus Route", {"bus"}, "https://example.com/bus"},
    {"Tow Route", {"tow"}, "https://example.com/tow"},
    {"Cab Route", {"cab"}, "https://example.com/cab"},
};

TEST_F(Card, FixedEntryIsRedisplayedEveryPeriodAndOpensItsAddress) {
    auto& h = Make(kThree);
    h.randomShow = false;
    h.adIndexToShow = 2;
    t.RunFrames(1);
    EXPECT_EQ(name->text, "Cab Route");
    EXPECT_EQ(image->sprite.name, "cab");
    // Blanking the text makes the next display visible; without it, the same entry shown again
    // would look no different from no display at all.
    name->text = "";
    t.RunSeconds(3.1);
    EXPECT_EQ(name->text, "Cab Route");  // shown again by the rotation
    EXPECT_EQ(h.adIndexToShow, 2);
    // Displaying again must not stack up listeners: with two, a single press would open the
    // address twice, and the two presses below would give four entries.
    EXPECT_EQ(button->onClick.ListenerCount(), 1);
    button->Press();
    button->Press();
    EXPECT_EQ(Opened(),
              (std::vector<std::string>{"https://example.com/cab", "https://example.com/cab"}));
}

TEST_F(Card, RandomEntryOpensWhatTheCardShowsAtThePress) {
    auto& h = Make(kThree);
    t.RunFrames(1);
    for (int round = 0; round < 10; ++round) {
        // ASSERT, because the index is used on kThree straight after.
        ASSERT_GE(h.adIndexToShow, 0);
        ASSERT_LT(h.adIndexToShow, 3);
        EXPECT_EQ(name->text, kThree[h.adIndexToShow].appName);
        button->Press();
        EXPECT_EQ(Opened().back(), kThree[h.adIndexToShow].url);
        // Gives the rotation time to pick again, so later rounds press a card that may have
        // changed. A pick may repeat, so no round expects a different entry.
        t.RunSeconds(3);
    }
}

TEST_F(Card, RotationStandsStillWhileGameTimeDoes) {
    auto& h = Make(kThree);
    h.randomShow = false;
    h.adIndexToShow = 0;
    t.RunFrames(1);
    hr::Time::SetTimeScale(0);
    name->text = "";
    // Longer than the 3.1 s that bring a new display at normal speed, so an unchanged text means
    // the wait follows scaled time.
    t.RunSeconds(5);
    EXPECT_EQ(name->text, "");
    hr::Time::SetTimeScale(1);
    t.RunSeconds(3.1);
    EXPECT_EQ(name->text, "Bus Route");
}

TEST_F(Card, PartialCardsShowWhatTheyHave) {
    Make({kThree[1]}, /*text=*/true, /*icon=*/true, /*button=*/false);
    t.RunFrames(1);
    EXPECT_EQ(name->text, "Tow Route");
    EXPECT_EQ(image->sprite.name, "tow");
}

TEST_F(Card, CardWithoutTextShowsIconAndButton) {
    Make({kThree[1]}, /*text=*/false);
    t.RunFrames(1);
    EXPECT_EQ(image->sprite.name, "tow");
    button->Press();
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://example.com/tow"});
}

TEST_F(Card, EmptyListAndBadSettingsLeaveTheCardAlone) {
    auto& empty = Make({});
    t.RunFrames(1);
    EXPECT_EQ(name->text, "");
    EXPECT_EQ(empty.adIndexToShow, 0);

    auto& outOfRange = Make(kThree);
    outOfRange.randomShow = false;
    outOfRange.adIndexToShow = 3;
    // Two bad settings at once: each must get its own log line, so the first can't end the
    // checking. Index 3 is just past the end of three ads, whose valid indexes are 0 to 2.
    outOfRange.shuffleIntervalInSec = 0;
    t.RunSeconds(1);
    EXPECT_TRUE(t.log().Contains("shuffleIntervalInSec must be above 0"));
    EXPECT_TRUE(t.log().Contains("adIndexToShow 3 is not an entry of its 3 ads"));
    // The text belongs to the second card, as Make has moved the pointer on.
    EXPECT_EQ(name->text, "");
}

}  // namespace
}  // namespace TovrinStudio
