/*
 * Checks the daily prize calendar at two levels: the pure rule that turns a saved state and a day
 * number into an offer, and a live panel driven through its button, the calendar and the saved
 * preferences. The panel tests pin the date, build a three-day panel by hand and compare the days
 * reported by onClaim with the marks on the cards. A restart is played by booting again with
 * another date and building the panel anew, so only what was saved carries over.
 */
#include "platform/dailyreward/DailyReward.h"

#include <gtest/gtest.h>

#include "platform/device/Calendar.h"
#include "platform/device/PlayerPrefs.h"
#include "support/TestRuntime.h"

namespace {

nlohmann::json Pinned(const char* date) {
    return {{"Calendar", {{"today", date}}}};
}

using State = hr::DailyReward::State;

// The state holds the day number of the last claim, empty before the first one, then the prize day
// claimed; today counts in the same day numbers.
struct OfferCase {
    const char* what;
    State state;
    int today;
    bool claimable;
    int day;
};

TEST(DailyRewardOffer, FollowsTheCalendar) {
    // With seven prizes, a claim on 99 and today 100 is a gap of one, so day 2 leads to day 3. A
    // claim on 98 leaves a gap of two and starts again at day 1. When nothing can be claimed, the
    // offer still names the next day: 2 after day 1.
    const std::vector<OfferCase> cases = {
        {"first visit", {std::nullopt, 0}, 100, true, 1},
        {"claimed today", {100, 1}, 100, false, 2},
        {"day after day 2", {99, 2}, 100, true, 3},
        {"one day missed", {98, 4}, 100, true, 1},
        {"many days missed", {10, 6}, 100, true, 1},
        {"after the last day", {99, 7}, 100, true, 1},
        {"date set back", {105, 3}, 100, false, 4},
        {"saved day out of range", {99, 42}, 100, true, 1},
        {"saved day zero", {99, 0}, 100, true, 1},
    };
    for (const OfferCase& c : cases) {
        const hr::DailyReward::Offer o = hr::DailyReward::OfferFor(c.state, c.today, 7);
        EXPECT_EQ(o.claimable, c.claimable) << c.what;
        EXPECT_EQ(o.day, c.day) << c.what;
    }
    EXPECT_FALSE(hr::DailyReward::OfferFor({}, 100, 0).claimable) << "no prizes";
}

// A panel of three days with marks, as the main menu carries it.
class DailyRewardPanel : public ::testing::Test {
  protected:
    hrtest::TestRuntime t{Pinned("2026-05-10")};
    hr::DailyReward* reward = nullptr;
    std::vector<int> claimed;

    void SetUp() override { Make(); }
    // The panel stays inactive until prizes, cards and listeners are in place, so it first goes
    // active with complete data.
    void Make() {
        hr::GameObject& panel = t.rt().CreateObject("DailyRewardPanel");
        panel.SetActive(false);
        reward = &panel.AddComponent<hr::DailyReward>();
        // Units are catalogue keys: the shipped coins, and one the catalogue lacks, shown as is.
        reward->prizes = {
            {"prize.coins", 100, {"a"}}, {"prize.coins", 200, {"b"}}, {"Truck", 0, {"c"}}};
        for (int i = 0; i < 3; ++i) {
            hr::GameObject& card = panel.CreateChild("Day" + std::to_string(i + 1));
            hr::DailyRewardCard c;
            c.card = &card;
            c.dayText = &card.CreateChild("DayText").AddComponent<hr::Text>();
            c.prizeText = &card.CreateChild("PrizeText").AddComponent<hr::Text>();
            c.claimedMark = &card.CreateChild("Claimed");
            c.todayMark = &card.CreateChild("Today");
            reward->cards.push_back(c);
        }
        reward->claimButton = &panel.CreateChild("ClaimBtn").AddComponent<hr::Button>();
        reward->claimButton->onClick.AddListener([this] { reward->Claim(); });
        reward->onClaim.AddListener([this](int day) { claimed.push_back(day); });
        panel.SetActive(true);
    }
    // Cards count from 0 while prize days count from 1, so card 0 is day 1.
    bool Claimed(int card) const { return reward->cards[card].claimedMark->activeSelf(); }
    bool Today(int card) const { return reward->cards[card].todayMark->activeSelf(); }
};

TEST_F(DailyRewardPanel, ShowsTheCardsOfTheDay) {
    EXPECT_EQ(reward->cards[0].dayText->text, "Day 1");
    EXPECT_EQ(reward->cards[1].prizeText->text, "200 Coins");
    EXPECT_EQ(reward->cards[2].prizeText->text, "Truck");
    EXPECT_TRUE(Today(0));
    EXPECT_FALSE(Claimed(0));
    EXPECT_TRUE(reward->claimButton->interactable);
}

TEST_F(DailyRewardPanel, OneClaimPerDayConsecutiveDaysAdvance) {
    t.Click("DailyRewardPanel/ClaimBtn");
    EXPECT_EQ(claimed, std::vector<int>{1});
    EXPECT_TRUE(Claimed(0));
    EXPECT_FALSE(Today(0));
    EXPECT_FALSE(reward->claimButton->interactable);
    // Calling Claim directly goes round the disabled button, so the refusal must come from Claim
    // itself.
    reward->Claim();  // a second claim on the same day
    EXPECT_EQ(claimed, std::vector<int>{1});
    EXPECT_TRUE(t.log().Contains("today's prize is already claimed"));

    hr::Calendar::Get().MoveForward(1);
    t.RunFrames(1);  // the panel notices the new date
    EXPECT_TRUE(reward->claimButton->interactable);
    EXPECT_TRUE(Today(1));
    reward->Claim();
    hr::Calendar::Get().MoveForward(1);
    // No frame runs after the date moves, so Claim has to look at the new date itself rather than
    // rely on the panel's last refresh.
    reward->Claim();
    hr::Calendar::Get().MoveForward(1);
    reward->Claim();  // after the last day the calendar starts again
    EXPECT_EQ(claimed, (std::vector<int>{1, 2, 3, 1}));
    EXPECT_TRUE(t.log().Contains("Daily reward: day 3 claimed on 2026-05-12"));
}

TEST_F(DailyRewardPanel, MissedDayStartsAgainAndStateSurvivesARestart) {
    reward->Claim();
    hr::Calendar::Get().MoveForward(1);
    reward->Claim();
    // The prize day is stored, not the date.
    EXPECT_EQ(hr::PlayerPrefs::GetInt("DailyReward.lastClaimedDay"), 2);

    t.Boot(Pinned("2026-05-11"));  // a second launch, same day
    // The list belongs to the fixture and outlives the boot, so it still holds 1 and 2.
    claimed.clear();
    Make();
    EXPECT_TRUE(Claimed(0));
    EXPECT_TRUE(Claimed(1));
    reward->Claim();
    EXPECT_TRUE(claimed.empty());

    // The last claim was on the 11th, a gap of two days, so the calendar is back at day 1.
    t.Boot(Pinned("2026-05-13"));  // the 12th was missed
    Make();
    EXPECT_FALSE(Claimed(0));
    EXPECT_TRUE(Today(0));
    reward->Claim();
    EXPECT_EQ(claimed, std::vector<int>{1});
}

TEST_F(DailyRewardPanel, NoPrizesNoClaim) {
    reward->prizes.clear();
    // Changing the prizes directly needs a Refresh before the button and cards show it.
    reward->Refresh();
    EXPECT_FALSE(reward->claimButton->interactable);
    EXPECT_FALSE(reward->cards[0].card->activeSelf());
    reward->Claim();
    EXPECT_TRUE(claimed.empty());
    EXPECT_TRUE(t.log().Contains("Daily reward: there are no prizes to claim"));
}

}  // namespace
