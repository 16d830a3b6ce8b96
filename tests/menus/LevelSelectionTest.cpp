/*
 * Checks the level selection screen as a player meets it: which cards are open, what they say, and
 * what clicks and rewarded videos change. The fixture tests boot a runtime with chosen unlock
 * counters, then read widgets by path, the shared game data and the save file. A counter holds the
 * number of the highest open level, counted from 1, while the selection in the game data counts
 * from 0, so a click on Level4 reads back as 3. Where a test watches a video the order is fixed:
 * wait until one is ready, click, then end it.
 */
#include "menus/LevelSelection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "menus/MenuScreenFixture.h"
#include "platform/assets/Assets.h"
#include "platform/ui/EventSystem.h"
#include "scenes/LevelSelectionScene.h"

namespace {

// Mode and level count from 1 here. Both modes use the same level names, so the mode part is what
// tells two cards apart; the result also serves as a prefix for a card's children, such as
// "/Label".
std::string LevelPath(int mode, int level) {
    return "LevelSelectionCanvas/LevelSelectionPannel/Mode" + std::to_string(mode) +
           "Levels/Level" + std::to_string(level);
}

class LevelSelectionScreen : public hrtest::MenuScreenFixture {
  protected:
    // Points into the current runtime, so a second OpenWith replaces it and references taken from
    // the earlier screen end there. A test that calls Open directly leaves it null.
    LevelSelection* screen = nullptr;

    void OpenWith(int unlocked1, int unlocked2, bool useLocks = true,
                  const nlohmann::json& overlay = nlohmann::json::object()) {
        // Works on a copy, where indexing creates the "LevelSelection" object if it is absent.
        // Other settings of the overlay, such as a content directory, stay in force, and the
        // argument wins over a useLocks already there.
        nlohmann::json o = overlay;
        o["LevelSelection"]["useLocks"] = useLocks;
        // Open runs this callback after the runtime exists and before it loads the scene, so the
        // cards are first drawn from these counters.
        Open("LevelSelection", BuildLevelSelectionScene, o, [=](GameData& d) {
            d.unlockedLevelsInMode1 = unlocked1;
            d.unlockedLevelsInMode2 = unlocked2;
        });
        screen = t->rt().FindObjectOfType<LevelSelection>();
        ASSERT_NE(screen, nullptr);
    }
    hr::Button& ButtonOf(int mode, int level) {
        return *Object(LevelPath(mode, level)).GetComponent<hr::Button>();
    }
    // Reads the child's own flag and not its state in the hierarchy, so the answer does not depend
    // on whether the mode's list is on view.
    bool ChildActive(int mode, int level, const char* child) {
        return Object(LevelPath(mode, level) + "/" + child).activeSelf();
    }
    std::string Label(int mode, int level) { return TextOf(LevelPath(mode, level) + "/Label"); }
    // Fixed to the first mode; the test that gives the second mode plate cards reads their status
    // by the full path.
    std::string Status(int level) { return TextOf(LevelPath(1, level) + "/StatusPlate"); }
};

// One level button as the screen shows it. `marker`: first mode, the lock is shown; second
// mode, open: "OpenMarker" shown, locked: "PlayMark" hidden. Both modes show the same padlock
// on a card until its level is open.
struct ButtonRow {
    int mode, level;
    // Clickable is not the same as open: in the first mode the level just past the counter stays
    // clickable under its lock, because a click there offers the video. In the second mode the two
    // agree.
    bool interactable, marker;
    // First mode cards read the same open or locked; in the second mode level 2 is "02" while
    // locked and would gain the "Task" form once open.
    const char* label;
    const char* status;  // first mode only
};
struct Scenario {
    const char* what;
    // One past the last level means a finished mode: 13 for the twelve levels of the first, 11 for
    // the ten of the second.
    int unlocked1, unlocked2;
    // Without locks every listed level is clickable, yet the counter still decides the status: at
    // 2, level 1 is completed while levels 2 and 12 both read open.
    bool useLocks;
    std::vector<ButtonRow> buttons;
};

TEST_F(LevelSelectionScreen, ButtonsFollowTheCounters) {
    // The rows sit around the counter, where the state changes. With counter 3, levels 1 and 2 are
    // completed, 3 is open, 4 is locked but clickable and 5 is locked and dead.
    const std::vector<Scenario> scenarios = {
        {"new game",
         1,
         1,
         true,
         {{1, 1, true, false, "Task 01", "ROUTE OPEN"},
          {1, 2, true, true, "Task 02", "ROUTE LOCKED"},
          {1, 3, false, true, "Task 03", "ROUTE LOCKED"},
          {2, 1, true, true, "Task 01", ""},
          {2, 2, false, true, "02", ""},
          {2, 10, false, true, "10", ""}}},
        {"counter 3",
         3,
         1,
         true,
         {{1, 1, true, false, "Task 01", "ROUTE COMPLETED"},
          {1, 2, true, false, "Task 02", "ROUTE COMPLETED"},
          {1, 3, true, false, "Task 03", "ROUTE OPEN"},
          {1, 4, true, true, "Task 04", "ROUTE LOCKED"},
          {1, 5, false, true, "Task 05", "ROUTE LOCKED"}}},
        {"no locks",
         2,
         1,
         false,
         {{1, 1, true, false, "Task 01", "ROUTE COMPLETED"},
          {1, 2, true, false, "Task 02", "ROUTE OPEN"},
          {1, 12, true, false, "Task 12", "ROUTE OPEN"},
          {2, 10, true, true, "Task 10", ""}}},
        {"finished modes",
         13,
         11,
         true,
         {{1, 12, true, false, "Task 12", "ROUTE COMPLETED"}, {2, 10, true, true, "Task 10", ""}}},
    };
    for (const Scenario& s : scenarios) {
        // Starts a new runtime for each scenario, so no counter or lock carries over from the one
        // before.
        OpenWith(s.unlocked1, s.unlocked2, s.useLocks);
        for (const ButtonRow& b : s.buttons) {
            // The expectations below are shared by all rows, so a failure needs this to tell which
            // scenario and card it came from.
            SCOPED_TRACE(std::string(s.what) + ", mode " + std::to_string(b.mode) + " level " +
                         std::to_string(b.level));
            EXPECT_EQ(ButtonOf(b.mode, b.level).interactable, b.interactable);
            EXPECT_EQ(Label(b.mode, b.level), b.label);
            if (b.mode == 1) {
                EXPECT_EQ(ChildActive(1, b.level, "Lock"), b.marker);
                EXPECT_EQ(Status(b.level), b.status);
            } else if (b.interactable) {
                // Here a clickable card is an open one, since the second mode offers no video
                // unlock with the content used in this test.
                EXPECT_EQ(ChildActive(2, b.level, "OpenMarker"), b.marker);
                EXPECT_FALSE(ChildActive(2, b.level, "Lock"));
            } else {
                EXPECT_EQ(!ChildActive(2, b.level, "PlayMark"), b.marker);
                EXPECT_TRUE(ChildActive(2, b.level, "Lock"));
            }
        }
    }
}

// Each card shows the best stars its level was won with, and nothing before the first win; the
// label stays the button's first text.
TEST_F(LevelSelectionScreen, CardsShowTheBestStars) {
    // Calls Open directly because the stars must be set along with the counters before the cards
    // are built.
    Open("LevelSelection", BuildLevelSelectionScene, nlohmann::json::object(), [](GameData& d) {
        d.unlockedLevelsInMode1 = 4;
        d.unlockedLevelsInMode2 = 3;
        // Index 0 is level 1. Level 3 has an entry of 0 and level 4 has no entry at all; both must
        // show an empty text.
        d.starsInMode1 = {3, 1, 0};
        d.starsInMode2 = {2};
    });
    // A won card shows three characters with the full ones first, so one star reads full, empty,
    // empty.
    const std::string full = "\xE2\x98\x85", empty = "\xE2\x98\x86";
    const struct {
        int mode, level;
        std::string stars;
    } rows[] = {
        {1, 1, full + full + full},
        {1, 2, full + empty + empty},
        {1, 3, ""},
        {1, 4, ""},
        {2, 1, full + full + empty},
        {2, 2, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + " level " + std::to_string(r.level));
        // TextOf gives "(no text)" when there is no text widget, so an expected "" also proves
        // that the widget exists.
        EXPECT_EQ(TextOf(LevelPath(r.mode, r.level) + "/Stars"), r.stars);
    }
    EXPECT_EQ(Label(1, 1), "Task 01");
    EXPECT_EQ(Label(2, 1), "Task 01");
}

// A mode the levels file gives no levels (logged when read) keeps its button shut, so the
// player never opens an empty list; the other mode plays on.
TEST_F(LevelSelectionScreen, AModeWithoutLevelsStaysShut) {
    const hrtest::TempDir content;
    // The copy comes first and the levels file is replaced after it; the other way round,
    // overwrite_existing would put the original file back.
    std::filesystem::copy(hr::Assets::Dir() + "/content", content.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    hrtest::WriteFile(content.File("levels.json"),
                      R"({"modes": [{"title": "A", "levelCount": 3}]})");
    // Counter 1 would open the second mode's first level, so its shut button can only come from
    // the missing levels.
    OpenWith(1, 1, true, {{"assets", {{"contentDir", content.path()}}}});
    EXPECT_TRUE(Object("Mode1Btn").GetComponent<hr::Button>()->interactable);
    EXPECT_FALSE(Object("Mode2Btn").GetComponent<hr::Button>()->interactable);
    EXPECT_TRUE(t->log().Contains("lists 1 of the 2 modes"));
    t->Click("Mode1Btn");
    // Level 3 is the last one the file asks for, and Active also needs every parent to be shown,
    // so this proves that the list opened.
    EXPECT_TRUE(Active(LevelPath(1, 3)));
}

// How a mode's cards look and whether its next level opens by video are the mode's data: here
// the second mode has plate cards and unlocks by video, the first marker cards and no video.
TEST_F(LevelSelectionScreen, CardStylesAndTheVideoUnlockFollowTheModesData) {
    const hrtest::TempDir content;
    std::filesystem::copy(hr::Assets::Dir() + "/content", content.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    hrtest::WriteFile(content.File("levels.json"), R"({"version": 1, "modes": [
        {"title": "A", "levelCount": 3, "cards": "marker", "unlockByVideo": false},
        {"title": "B", "levelCount": 3, "cards": "plate", "unlockByVideo": true}]})");
    // With both counters at 1, level 2 is the next level in either mode, so any difference between
    // the two cards comes from the file.
    OpenWith(1, 1, true, {{"assets", {{"contentDir", content.path()}}}});
    EXPECT_FALSE(t->log().Contains("Content file")) << "the levels file reads cleanly";
    EXPECT_EQ(Label(1, 2), "02");
    EXPECT_FALSE(ButtonOf(1, 2).interactable) << "no unlock by video in the first mode";
    EXPECT_TRUE(ChildActive(1, 2, "Lock"));
    EXPECT_FALSE(Object(LevelPath(1, 1)).FindByPath("StatusPlate"));
    EXPECT_EQ(Label(2, 2), "Task 02");
    EXPECT_EQ(TextOf(LevelPath(2, 2) + "/StatusPlate"), "ROUTE LOCKED");

    WaitForVideos();
    // Both modes hold a Level2; the second mode's list is opened first so that the next click
    // reaches its card.
    t->Click("Mode2Btn");
    t->Click("Level2");
    ASSERT_TRUE(Active("Dialog"));
    t->Click("PositiveBtn");
    EndVideo(true);
    // Only the counter of the mode on view may move; the first mode's stays at 1.
    EXPECT_EQ(Data().unlockedLevelsInMode2, 2);
    EXPECT_EQ(Data().unlockedLevelsInMode1, 1);
    EXPECT_TRUE(t->log().Contains("LevelSelection: level 2 of mode 2 unlocked by video"));
    EXPECT_FALSE(ChildActive(2, 2, "Lock"));
    EXPECT_EQ(TextOf(LevelPath(2, 2) + "/StatusPlate"), "ROUTE OPEN");
    // The same button now starts the level instead of offering a video: second mode and second
    // level, both counted from 0.
    t->Click("Level2");
    EXPECT_EQ(Data().currentMode, 1);
    EXPECT_EQ(Data().currentLevel, 1);
}

TEST_F(LevelSelectionScreen, SelectModeSnapsToTheHighestOpenLevel) {
    OpenWith(1, 1);
    t->Click("Mode1Btn");
    EXPECT_FALSE(Active("ModeSelectionPanel"));
    EXPECT_TRUE(Active("Mode1Levels"));
    EXPECT_FALSE(Active("Mode2Levels"));
    // The list scrolls to its target over time, so the position is read only after the snap has
    // had time to end.
    t->RunSeconds(1.2);
    EXPECT_FLOAT_EQ(screen->modeHandlers[0].LevelSelectionScroll->horizontalNormalizedPosition, 0);
    EXPECT_EQ(hr::EventSystem::Get().currentSelectedGameObject(), &Object(LevelPath(1, 1)));

    t->Click("ModesBackBtn");
    EXPECT_TRUE(Active("ModeSelectionPanel"));
    EXPECT_FALSE(Active("LevelSelectionPannel"));

    // Every level done: the snap goes to the last button.
    OpenWith(13, 1);
    // Takes the mode counted from 0. Counter 13 has no button, so the snap stops at level 12,
    // index 11 of 12, which gives 11/12 and not 1.
    screen->SelectMode(0);
    t->RunSeconds(1.2);
    EXPECT_FLOAT_EQ(screen->modeHandlers[0].LevelSelectionScroll->horizontalNormalizedPosition,
                    11.0f / 12);
    EXPECT_EQ(hr::EventSystem::Get().currentSelectedGameObject(), &Object(LevelPath(1, 12)));
}

TEST_F(LevelSelectionScreen, SnapWithFiveButtonsAndCounterThree) {
    OpenWith(3, 1);
    // Keep five buttons in the first mode's list.
    hr::GameObject& list = Object("Mode1Levels");
    // Needs the immediate destroy: a deferred one would leave ChildCount unchanged until the frame
    // ends and this loop would not finish. Removing from the end keeps levels 1 to 5 in their
    // places.
    while (list.ChildCount() > 5)
        t->rt().DestroyImmediate(*list.Child(list.ChildCount() - 1));
    // The handler's own list must shrink with the objects, or it would still count the seven
    // buttons just removed. Counter 3 then means index 2 of 5, so 0.4.
    screen->modeHandlers[0].levelButtons.resize(5);
    t->Click("Mode1Btn");
    t->RunSeconds(1.2);
    EXPECT_FLOAT_EQ(screen->modeHandlers[0].LevelSelectionScroll->horizontalNormalizedPosition,
                    0.4f);
    EXPECT_EQ(hr::EventSystem::Get().currentSelectedGameObject(), &Object(LevelPath(1, 3)));
}

TEST(LevelSelectionSnap, TargetIsTheCardsPlaceAmongItsSiblings) {
    hrtest::TestRuntime rt;
    hr::GameObject& list = rt.rt().CreateObject("List");
    hr::ScrollRect& scroll = list.AddComponent<hr::ScrollRect>();
    // The cards are direct children of the list, so the list itself is the content; the third of
    // five cards gives 2/5.
    scroll.content = &list;
    for (int n = 1; n <= 5; ++n)
        BuildLevelButton(list, LevelCardStyle::Plate, n);
    EXPECT_FLOAT_EQ(LevelSelection::SnapTarget(*list.Child(0), scroll), 0);
    EXPECT_FLOAT_EQ(LevelSelection::SnapTarget(*list.Child(2), scroll), 0.4f);
}

TEST_F(LevelSelectionScreen, PickingALevelOfTheSecondModeSetsTheSelection) {
    OpenWith(1, 5);
    t->Click("Mode2Btn");
    // Choosing a mode already sets currentMode, before any level is picked.
    EXPECT_EQ(Data().currentMode, 1);
    t->Click("Level4");
    EXPECT_EQ(Data().currentMode, 1);
    EXPECT_EQ(Data().currentLevel, 3);
    EXPECT_TRUE(Active("LevelSelectionCanvas/LoadingScreen"));
    EXPECT_EQ(SavedFile()["currentLevel"], 0) << "the selection is not saved here";
}

TEST_F(LevelSelectionScreen, UnlockByVideoOpensOnlyThatButton) {
    OpenWith(1, 1);
    WaitForVideos();
    t->Click("Mode1Btn");
    t->Click("Level2");
    ASSERT_TRUE(Active("Dialog"));
    EXPECT_EQ(TextOf("DialogTitle"), "Level Locked");
    EXPECT_EQ(TextOf("DialogDescription"), "Do you want to unlock this level by Watching Video?");
    t->Click("PositiveBtn");
    EndVideo(true);
    EXPECT_EQ(Data().unlockedLevelsInMode1, 2);
    // The unlock is written to the file at once, unlike the selection made by picking a level.
    EXPECT_EQ(SavedFile()["unlockedLevelsInMode1"], 2);
    EXPECT_FALSE(ChildActive(1, 2, "Lock"));
    EXPECT_EQ(Status(2), "ROUTE OPEN");
    // The label reads the same open or locked; level 1's status and level 3 are not
    // refreshed until the next visit.
    EXPECT_EQ(Label(1, 2), "Task 02");
    EXPECT_EQ(Status(1), "ROUTE OPEN");
    EXPECT_FALSE(ButtonOf(1, 3).interactable);
    t->Click("Level2");
    EXPECT_EQ(Data().currentLevel, 1);
    EXPECT_TRUE(Active("LevelSelectionCanvas/LoadingScreen"));
}

TEST_F(LevelSelectionScreen, UnlockWithoutAVideoShowsTheToast) {
    OpenWith(1, 1, true, NoVideos());
    // WaitForVideos would fail here as no video ever fills, so the test just lets the ad services
    // run through their start.
    t->RunSeconds(8);
    t->Click("Mode1Btn");
    t->Click("Level2");
    t->Click("PositiveBtn");
    t->RunFrames(1);
    EXPECT_TRUE(Active("Toast"));
    EXPECT_EQ(TextOf("ToastText"), "Video is not available right now. Try again!");
    EXPECT_EQ(hr::SandboxAdScreen::Get().Covering(), hr::SandboxAdKind::None);
    EXPECT_EQ(Data().unlockedLevelsInMode1, 1);
    EXPECT_TRUE(ChildActive(1, 2, "Lock"));
    t->RunSeconds(1);
    t->Click("Level2");  // still unlockable: the dialog again
    EXPECT_TRUE(Active("Dialog"));
}

TEST_F(LevelSelectionScreen, VideoClosedEarlyGrantsNothing) {
    OpenWith(1, 1);
    WaitForVideos();
    t->Click("Mode1Btn");
    t->Click("Level2");
    t->Click("PositiveBtn");
    EndVideo(false);
    EXPECT_EQ(Data().unlockedLevelsInMode1, 1);
    EXPECT_TRUE(ChildActive(1, 2, "Lock"));
    // The video closed early is used up, so the coin button needs another one to be ready.
    WaitForVideos();
    t->Click("CoinsVideoBtn");
    EndVideo(false);
    EXPECT_EQ(Data().coins, 0);
}

TEST_F(LevelSelectionScreen, CoinsForAVideo) {
    OpenWith(1, 1);
    WaitForVideos();
    t->Click("CoinsVideoBtn");
    EndVideo(true);
    EXPECT_EQ(Data().coins, 100);
    EXPECT_EQ(SavedFile()["coins"], 100);
    // The screen and its store panel each have a CoinsText; the second is named by its path and
    // must follow although the store was not opened.
    EXPECT_EQ(TextOf("CoinsText"), "100");
    EXPECT_EQ(TextOf("LevelSelectionCanvas/StorePanel/CoinsText"), "100");
}

}  // namespace
