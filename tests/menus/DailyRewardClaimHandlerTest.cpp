/*
 * Drives the daily reward claim handler with day numbers from 1 and checks what each claim leaves
 * in the game data, in the saved file, on the reward panel and at the message target. A prize is
 * found by its day, so day 3 is the third entry of the fixture's calendar. Days 3 and 5 also
 * unlock the second and third truck, which depends on the saved truck list and on the handler's
 * own catalogue; the tests vary both. Most tests call the handler directly, and the last one goes
 * through the calendar's claim event.
 */
#include "menus/DailyRewardClaimHandler.h"

#include <gtest/gtest.h>

#include "data/GameDataManager.h"
#include "platform/core/MessageReceiver.h"
#include "support/TestRuntime.h"

namespace {

// A claim handler on a calendar of five prizes, with a reward panel and a message target.
class ClaimHandler : public ::testing::Test {
  protected:
    hrtest::TestRuntime t;
    DailyRewardClaimHandler* handler = nullptr;
    hr::DailyReward* reward = nullptr;
    int refreshes = 0;

    void SetUp() override {
        hr::GameObject& panel = t.rt().CreateObject("DailyRewardPanel");
        reward = &panel.AddComponent<hr::DailyReward>();
        // The units are the shipped catalogue entries.
        reward->prizes = {{"prize.coins", 50, {"p1"}},
                          {"prize.coins", 100, {"p2"}},
                          {"prize.coinsAndBison", 300, {"p3"}},
                          {"prize.coins", 0, {"p4"}},
                          {"prize.hauler", 0, {"p5"}}};
        handler = &panel.AddComponent<DailyRewardClaimHandler>();
        handler->dailyReward = reward;
        hr::GameObject& won = t.rt().CreateObject("RewardPanel");
        // Starts hidden, so that finding it active after a claim shows that the handler opened it.
        won.SetActive(false);
        handler->rewardPanel = &won;
        handler->rewardText = &won.CreateChild("RewardText").AddComponent<hr::Text>();
        handler->rewardImage = &won.CreateChild("RewardImage").AddComponent<hr::Image>();
        hr::GameObject& menu = t.rt().CreateObject("MainMenu");
        // The message arrives by name: the receiver looks up this key, and the counter tells how
        // often a claim asked the menu to refresh its coins.
        menu.AddComponent<hr::MessageReceiver>().operations["UpdateAvailableCoins"] = [this] {
            ++refreshes;
        };
        handler->messageTarget = &menu;
        handler->messageName = "UpdateAvailableCoins";
    }
    GameData& Data() { return GameDataManager::Instance().gameData; }
    // The saved game as the file holds it now.
    nlohmann::json SavedFile() {
        // Parsed anew from disk at each call, so a check on it fails when a claim changes only the
        // data in memory.
        return nlohmann::json::parse(hrtest::ReadFile(t.data().File("GameData.json")));
    }
    // Replaces the list with trucks T0, T1 and so on, of which only T0 is unlocked.
    void SaveTrucks(int count) {
        Data().playersData = std::vector<PlayerSaveableData>();
        for (int i = 0; i < count; ++i) {
            std::string name = "T";
            name += std::to_string(i);
            Data().playersData->push_back({name, i > 0});
        }
    }
};

TEST_F(ClaimHandler, DayOnePaysCoinsAndUnlocksNothing) {
    SaveTrucks(6);
    Data().coins = 10;
    handler->OnPrizeClaimed(1);
    EXPECT_EQ(Data().coins, 60);
    EXPECT_EQ(SavedFile()["coins"], 60);
    EXPECT_TRUE(handler->rewardPanel->activeSelf());
    EXPECT_EQ(handler->rewardText->text, "You got 50 Coins!");
    EXPECT_EQ(handler->rewardImage->sprite.name, "p1");
    EXPECT_TRUE(t.log().Contains("Day is 1"));
    // Starts at 1 because SaveTrucks leaves truck 0 unlocked from the beginning.
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE((*Data().playersData)[i].isLocked) << i;
    EXPECT_EQ(refreshes, 1);
}

TEST_F(ClaimHandler, DaysThreeAndFiveHandOutTheSecondAndThirdTruck) {
    SaveTrucks(6);
    handler->OnPrizeClaimed(3);
    EXPECT_EQ(Data().coins, 300);
    EXPECT_FALSE((*Data().playersData)[1].isLocked);
    EXPECT_TRUE((*Data().playersData)[2].isLocked);
    EXPECT_EQ(SavedFile()["playersData"][1]["isLocked"], false);
    handler->OnPrizeClaimed(5);
    EXPECT_FALSE((*Data().playersData)[2].isLocked);
    EXPECT_EQ(SavedFile()["playersData"][2]["isLocked"], false);
    EXPECT_EQ(handler->rewardText->text, "You got the Hauler truck!");
    // The fourth truck is still locked: the day picks a fixed truck and is not an index into the
    // list.
    EXPECT_TRUE((*Data().playersData)[3].isLocked);
    EXPECT_EQ(Data().coins, 300) << "day 5 pays no coins";
}

TEST_F(ClaimHandler, AmountZeroPaysNothing) {
    handler->OnPrizeClaimed(4);
    EXPECT_EQ(Data().coins, 0);
    EXPECT_EQ(handler->rewardText->text, "You got 0 Coins!");
}

TEST_F(ClaimHandler, DaysThreeAndFiveWithoutASavedTruckListWithoutACatalogue) {
    // Neither a saved list nor a catalogue exists here, so there is nothing to unlock and nothing
    // to build a list from. The coins of day 3 must still be paid and saved, and the list must
    // stay absent, which the file shows as null, rather than become an empty one.
    ASSERT_FALSE(Data().playersData.has_value());
    handler->OnPrizeClaimed(3);
    handler->OnPrizeClaimed(5);
    EXPECT_EQ(Data().coins, 300);
    EXPECT_FALSE(Data().playersData.has_value());
    EXPECT_EQ(SavedFile()["coins"], 300);
    EXPECT_TRUE(SavedFile()["playersData"].is_null());
    SaveTrucks(2);  // too short for the third truck
    // Day 5 wants index 2, but two trucks end at index 1. The claim must neither reach past the
    // end nor lengthen the list.
    handler->OnPrizeClaimed(5);
    EXPECT_EQ(Data().playersData->size(), 2u);
}

// The garage never saved its list, or saved it before the catalogue grew: the claim makes the
// list as the garage's visit would, then hands the truck out.
TEST_F(ClaimHandler, TruckPrizeMakesTheSavedListFromTheCatalogueFirst) {
    for (const char* name : {"Rover", "Bison", "Hauler", "Titan"}) {
        PlayerInfo truck;
        truck.name = name;
        truck.isLocked = truck.name != "Rover";
        handler->trucks.push_back(truck);
    }
    handler->OnPrizeClaimed(3);
    ASSERT_TRUE(Data().playersData.has_value());
    const auto locks = [&] {
        std::vector<bool> out;
        const nlohmann::json saved = SavedFile();
        for (const auto& p : saved["playersData"])
            out.push_back(p["isLocked"]);
        return out;
    };
    // The list was built from the catalogue with only Rover open, then day 3 opened index 1,
    // Bison.
    EXPECT_EQ(locks(), (std::vector<bool>{false, false, true, true}));

    // The saved list is shorter than the catalogue and lacks its middle entries. Locks must be
    // carried over by name: Titan moves from index 1 to 3 and stays open, Bison comes in locked,
    // and Hauler lands at index 2, where day 5 unlocks it. Matching by position would give Titan's
    // open lock to Bison.
    Data().playersData = std::vector<PlayerSaveableData>{{"Rover", false}, {"Titan", false}};
    handler->OnPrizeClaimed(5);
    EXPECT_EQ(locks(), (std::vector<bool>{false, true, false, false})) << "Titan stays owned";
}

TEST_F(ClaimHandler, ATargetWithoutTheOperationIsFine) {
    // The receiver has no operation under this name. The claim must pay its coins all the same and
    // log no error.
    handler->messageName = "Nothing";
    handler->OnPrizeClaimed(2);
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(Data().coins, 100);
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 0);
}

TEST_F(ClaimHandler, ClaimOfTheCalendarReachesTheHandler) {
    // SetUp leaves the event unconnected, so the test joins calendar and handler here. The first
    // claim has to pass day 1, not index 0, to pay the 50 coins.
    reward->onClaim.AddListener([this](int day) { handler->OnPrizeClaimed(day); });
    reward->Claim();
    EXPECT_EQ(Data().coins, 50);
    EXPECT_EQ(handler->rewardText->text, "You got 50 Coins!");
}

}  // namespace
