/*
 * Drives the truck selection screen by its buttons and by GarageIndex, and checks that three views
 * of the same state agree: the objects shown, the GameData in memory and the saved GameData.json.
 * A test opens the scene through OpenWith, which can change the saved game and the truck list
 * before the screen starts. Tests with a rewarded video first wait for it to load, click, and then
 * end the ad, since the reward depends on how the ad ends. The navigation test at the end needs no
 * scene, because Navigate works from an index and a count alone.
 */
#include "menus/PlayerSelection.h"

#include <gtest/gtest.h>

#include "data/GameManager.h"
#include "menus/MenuScreenFixture.h"
#include "scenes/PlayerSelectionScene.h"

namespace {

class Garage : public hrtest::MenuScreenFixture {
  protected:
    // Points into the scene that is open now; another Open replaces the runtime, and OpenWith then
    // fetches the pointer again.
    PlayerSelection* screen = nullptr;

    // The order matters: `before` edits the game data, the scene is built, `catalogue` edits the
    // truck list of the built screen, and then the frames run. Both edits are thus in place when
    // the screen compares its list with the saved one.
    void OpenWith(const std::function<void(GameData&)>& before = {},
                  const nlohmann::json& overlay = nlohmann::json::object(),
                  const std::function<void(PlayerSelection&)>& catalogue = {}) {
        Open(
            "PlayerSelection",
            [catalogue](hr::Scene& s) {
                BuildPlayerSelectionScene(s);
                if (catalogue)
                    for (const auto& root : s.roots())
                        if (auto* p = root->GetComponent<PlayerSelection>()) catalogue(*p);
            },
            overlay, before);
        screen = PlayerSelection::Instance.Get();
        ASSERT_NE(screen, nullptr);
    }
    // The catalogue's truck models that are shown.
    std::vector<std::string> ShownModels() {
        std::vector<std::string> out;
        // Reads the model object of each truck, so it suits catalogues where all of them have one;
        // the grown catalogue below has an entry without.
        for (const PlayerInfo& p : screen->players)
            if (p.playerObject->activeSelf()) out.push_back(p.name);
        return out;
    }
    // Writes the locks in catalogue order. `locks` may hold at most seven values, one for each
    // name listed here; six stand for the shipped trucks and the seventh for an added one.
    static void SaveLocks(GameData& d, std::vector<bool> locks) {
        d.playersData = std::vector<PlayerSaveableData>();
        const char* names[] = {"Rover", "Bison", "Hauler", "Ridgeback", "Titan", "Mammoth", "X"};
        for (size_t i = 0; i < locks.size(); ++i)
            d.playersData->push_back({names[i], locks[i]});
    }
};

TEST_F(Garage, FirstVisitSavesTheCatalogueAndShowsTheFirstTruck) {
    OpenWith();
    // Nothing has been clicked yet, so opening the screen is enough to write the truck list to the
    // file.
    const nlohmann::json saved = SavedFile()["playersData"];
    ASSERT_EQ(saved.size(), 6u);
    EXPECT_EQ(saved[0], (nlohmann::json{{"name", "Rover"}, {"isLocked", false}}));
    EXPECT_EQ(saved[5], (nlohmann::json{{"name", "Mammoth"}, {"isLocked", true}}));
    EXPECT_EQ(ShownModels(), std::vector<std::string>{"Rover"});
    EXPECT_EQ(TextOf("TruckName"), "Rover");
    EXPECT_FALSE(Active("PrevTruckBtn"));
    EXPECT_TRUE(Active("NextTruckBtn"));
    EXPECT_EQ(Object("Rover").transform.localPosition(),
              Object("DropPosition").transform.localPosition());
}

TEST_F(Garage, LockedAndOwnedTrucksShowTheirButtons) {
    OpenWith();
    // An owned truck: only Play of the three.
    EXPECT_TRUE(Active("PlayBtn"));
    EXPECT_FALSE(Active("BuyBtn"));
    EXPECT_FALSE(Active("TryTruckBtn"));
    EXPECT_FALSE(Active("PriceTag"));
    EXPECT_FALSE(Active("LockedIndicator"));
    t->Click("NextTruckBtn");
    EXPECT_EQ(TextOf("TruckName"), "Bison");
    EXPECT_FALSE(Active("PlayBtn"));
    EXPECT_TRUE(Active("BuyBtn"));
    EXPECT_TRUE(Active("TryTruckBtn"));
    EXPECT_TRUE(Active("LockedIndicator"));
    EXPECT_EQ(TextOf("PriceText"), "250");
    EXPECT_TRUE(Active("PrevTruckBtn"));
    EXPECT_TRUE(Active("NextTruckBtn"));
    // Stepping to a truck records it as currentPlayer even while it is locked.
    EXPECT_EQ(Data().currentPlayer, 1);
    screen->GarageIndex(5);  // the last truck
    EXPECT_FALSE(Active("NextTruckBtn"));
    EXPECT_TRUE(Active("PrevTruckBtn"));
    EXPECT_EQ(ShownModels(), std::vector<std::string>{"Mammoth"});
}

TEST_F(Garage, StatsFillTheBars) {
    OpenWith();
    screen->GarageIndex(3);  // Ridgeback: 75, 50, 100
    // The stats run from 0 to 100 and the bars from 0 to 1, so a speed of 75 fills 0.75.
    EXPECT_FLOAT_EQ(screen->speedFillBar->fillAmount, 0.75f);
    EXPECT_FLOAT_EQ(screen->brakesFillBar->fillAmount, 0.5f);
    EXPECT_FLOAT_EQ(screen->controlFillBar->fillAmount, 1.0f);
}

TEST_F(Garage, IndexPastTheEndShowsNoModelAndClamps) {
    OpenWith();
    screen->GarageIndex(9);
    // The model is chosen by the index as given, and 9 matches none of the six trucks. The name,
    // the buttons and the record use the clamped index 5, which is Mammoth.
    EXPECT_TRUE(ShownModels().empty());
    EXPECT_EQ(screen->currentPlayerIndex(), 5);
    EXPECT_EQ(TextOf("TruckName"), "Mammoth");
    EXPECT_FALSE(Active("NextTruckBtn"));
    EXPECT_EQ(Data().currentPlayer, 5);
    screen->PreviousPlayer();
    // Stepping back starts from the clamped index: 5 becomes 4, Titan, where counting from 9 would
    // give 8.
    EXPECT_EQ(ShownModels(), std::vector<std::string>{"Titan"});
}

TEST_F(Garage, BuyingWithExactlyThePriceAndOneCoinShort) {
    // Bison costs 250, so 249 is the largest amount that must still be refused, with the coins and
    // the lock left alone.
    OpenWith([](GameData& d) { d.coins = 249; });
    t->Click("NextTruckBtn");
    t->Click("BuyBtn");
    EXPECT_TRUE(t->log().Contains("Not enough coins yet!"));
    EXPECT_TRUE(Active("NoticeDialog"));
    EXPECT_EQ(Data().coins, 249);
    EXPECT_TRUE(screen->players[1].isLocked);
    t->Click("NoticeOkBtn");

    // Exactly the price is enough: 250 - 250 leaves 0. The coins are set in the live game data,
    // and the screen sees them without being opened again.
    Data().coins = 250;
    t->Click("BuyBtn");
    EXPECT_EQ(Data().coins, 0);
    EXPECT_FALSE(screen->players[1].isLocked);
    EXPECT_EQ(SavedFile()["coins"], 0);
    EXPECT_EQ(SavedFile()["playersData"][1]["isLocked"], false);
    EXPECT_TRUE(Active("PlayBtn"));
    EXPECT_FALSE(Active("BuyBtn"));
    EXPECT_EQ(TextOf("CoinsText"), "0");
}

TEST_F(Garage, SavedLocksAreLoadedByPosition) {
    OpenWith([](GameData& d) { SaveLocks(d, {false, true, false, true, true, true}); });
    // The shipped Hauler is locked, so an unlocked one here shows that the saved lock wins over
    // the catalogue's.
    EXPECT_FALSE(screen->players[2].isLocked);
    EXPECT_TRUE(screen->players[1].isLocked);
}

TEST_F(Garage, GrownCatalogueKeepsOwnedTrucks) {
    OpenWith(
        [](GameData& d) {
            SaveLocks(d, {false, true, false, true, true, true});
        },
        nlohmann::json::object(),
        [](PlayerSelection& p) {
            // The added truck is a copy of the last one, Mammoth, and keeps its lock. Its model
            // pointer is cleared so that two entries do not share one object; the screen has to
            // cope with a truck that has no model.
            PlayerInfo extra = p.players.back();
            extra.name.assign(1, 'X');
            extra.playerObject = nullptr;
            p.players.push_back(extra);
        });
    // Opening the screen saves the merged list: the first six locks come from the saved game by
    // position, and the seventh comes from the catalogue.
    const nlohmann::json saved = SavedFile()["playersData"];
    ASSERT_EQ(saved.size(), 7u);
    EXPECT_EQ(saved[2]["isLocked"], false) << "the bought Hauler stays owned";
    EXPECT_EQ(saved[1]["isLocked"], true);
    EXPECT_EQ(saved[6], (nlohmann::json{{"name", "X"}, {"isLocked", true}}));
    EXPECT_TRUE(t->log().Contains("the truck list changed from 6 to 7 trucks"));
}

TEST_F(Garage, TrialStartsOnlyAfterTheReward) {
    OpenWith();
    WaitForVideos();
    screen->GarageIndex(2);
    t->Click("TryTruckBtn");
    // The click only brings up the video. The trial is marked as used once the reward is earned,
    // so closing early leaves it open for another attempt.
    EXPECT_FALSE(GameManager::Instance().testTruckUsed);
    EndVideo(false);
    EXPECT_FALSE(GameManager::Instance().testTruckUsed);
    EXPECT_FALSE(Active("PlayerSelectionCanvas/LoadingScreen"));
    t->RunSeconds(3);  // the next video loads
    // The first video is spent even though it was closed early, so a second click needs a newly
    // loaded one.
    WaitForVideos();
    t->Click("TryTruckBtn");
    EndVideo(true);
    EXPECT_TRUE(GameManager::Instance().testTruckUsed);
    EXPECT_TRUE(Active("PlayerSelectionCanvas/LoadingScreen"));
    // The trial goes to the truck on show, index 2, and starts loading the level without touching
    // its lock.
    EXPECT_EQ(Data().currentPlayer, 2);
    EXPECT_TRUE(screen->players[2].isLocked) << "the truck stays locked";
}

TEST_F(Garage, NoVideoNoTrialNoCoins) {
    OpenWith({}, NoVideos());
    // Leaves time for a video to load, so that the refusal comes from the switched-off fill and
    // not from clicking too soon.
    t->RunSeconds(8);
    screen->GarageIndex(1);
    t->Click("TryTruckBtn");
    EXPECT_EQ(TextOf("ToastText"), "Video is not available right now. Try again!");
    t->Click("CoinsVideoBtn");
    EXPECT_FALSE(GameManager::Instance().testTruckUsed);
    EXPECT_EQ(Data().coins, 0);
    // No ad may have opened, for the trial or for the coins.
    EXPECT_EQ(hr::SandboxAdScreen::Get().Covering(), hr::SandboxAdKind::None);
}

TEST_F(Garage, CoinsForAVideo) {
    OpenWith();
    WaitForVideos();
    t->Click("CoinsVideoBtn");
    EndVideo(true);
    // A new game has 0 coins and the video pays 100, which must reach the memory, the file and the
    // text alike.
    EXPECT_EQ(Data().coins, 100);
    EXPECT_EQ(SavedFile()["coins"], 100);
    EXPECT_EQ(TextOf("CoinsText"), "100");
}

TEST(GarageNavigation, ClampsAndShowsTheButtons) {
    struct Row {
        int index, count, clamped;
        bool next, prev;
    };
    for (const Row& r : std::vector<Row>{{-2, 6, 0, true, false},
                                         {0, 6, 0, true, false},
                                         {3, 6, 3, true, true},
                                         {5, 6, 5, false, true},
                                         {9, 6, 5, false, true}}) {
        // Traced for 9 of 6 trucks: the index is cut to 5, the last one, so Next is hidden and
        // Prev shown. An index of -2 is raised to 0, where it is the other way round.
        const auto nav = PlayerSelection::Navigate(r.index, r.count);
        EXPECT_EQ(nav.index, r.clamped) << r.index;
        EXPECT_EQ(nav.showNext, r.next) << r.index;
        EXPECT_EQ(nav.showPrev, r.prev) << r.index;
    }
}

}  // namespace
