/*
 * Checks how level files are named, parsed and loaded, from a bare JSON document up to the running
 * game. Parse throws on a bad document with a message naming the faulty value, while Load turns a
 * failure into an empty optional and one logged error. The parsing tests start from one small good
 * level and alter a copy of it. The loading tests write files into a temporary content folder,
 * which has to be filled before the runtime that reads it is built. The last test follows a failed
 * load through the scenes, back to the level selection and on to a readable level.
 */
#include "gameplay/LevelData.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/Game.h"
#include "data/GameDataManager.h"
#include "gameplay/GameplayController.h"
#include "platform/assets/Assets.h"
#include "platform/core/Runtime.h"
#include "support/TestRuntime.h"

namespace {

using nlohmann::json;

// A small document that Parse accepts, holding the members whose removal the refusal rows test.
// Each call parses it afresh, so a test may alter its copy freely.
json MinimalLevel() {
    return json::parse(R"({
        "objective": "Park it",
        "coins": 50,
        "spawn": {"at": [0, 0, 0], "heading": 90},
        "ground": [{"at": [0, -0.5, 0], "size": [100, 1, 100]}],
        "finish": {"at": [0, 1, 40], "size": [6, 2, 8]},
        "route": [{"at": [0, 0, 40]}]
    })");
}

// Mode and level count from zero in the code but from one in the names, with the level padded to
// two digits: mode 0, level 2 gives mode1/level03, and level 9 gives level10 without a further
// zero.
TEST(LevelFile, NamesFollowModeAndLevel) {
    EXPECT_EQ(LevelFile::Name(0, 2), "levels/mode1/level03.json");
    EXPECT_EQ(LevelFile::Name(1, 9), "levels/mode2/level10.json");
}

TEST(LevelFile, ReadsAMinimalLevelWithDefaults) {
    // A file without a format version is of version 1, as one that says so.
    json versioned = MinimalLevel();
    versioned["version"] = 1;
    EXPECT_EQ(LevelFile::Parse(versioned).objective, "Park it");
    const LevelData d = LevelFile::Parse(MinimalLevel());
    EXPECT_EQ(d.objective, "Park it");
    EXPECT_EQ(d.coins, 50);
    EXPECT_FALSE(d.timed);
    EXPECT_FLOAT_EQ(d.spawn.heading, 90);
    ASSERT_TRUE(d.finish.has_value());
    EXPECT_FLOAT_EQ(d.finish->size.z, 8);
    EXPECT_FALSE(d.trailer.has_value());
    EXPECT_TRUE(d.gates.empty());
    ASSERT_EQ(d.route.size(), 1u);
    EXPECT_FALSE(d.route[0].reverse);
}

// Each row breaks one thing of a good level; the error names it.
TEST(LevelFile, RefusesWhatIsNotALevel) {
    // A null value marks a removal, so this table cannot express a member that is present but
    // explicitly null.
    const struct {
        const char* pointer;  // JSON pointer of the value replaced ("" removes nothing)
        json value;           // null: the member is removed
        const char* named;
    } rows[] = {
        {"/objective", nullptr, "objective"},
        {"/spawn", nullptr, "spawn"},
        {"/spawn/at", json::array({0, 0}), "spawn.at"},
        {"/ground", json::array(), "ground"},
        {"/ground/0/size", json::array({10, 0, 10}), "ground[0].size"},
        {"/finish", nullptr, "finish"},
        {"/route", nullptr, "route"},
        {"/coins", 2.5, "coins"},
        {"/coins", "many", "coins"},
        {"/timed", true, "minutes"},  // timed without minutes
        {"/spawn/heading", 1e300, "spawn.heading"},
        {"/spawner", json::array({{{"at", {0, 0, 0}}}}), "spawner"},
        {"/triggers", json::parse(R"([{"at": [0,0,0], "enter": ["explode:all"]}])"), "explode"},
        {"/version", 2, "version 2 is newer than version 1, the newest this game reads"},
        {"/version", 0, "version is not a whole number from 1"},
        {"/version", 1.5, "version is not a whole number from 1"},
        {"/version", "1", "version is not a whole number from 1"},
    };
    for (const auto& r : rows) {
        json doc = MinimalLevel();
        const json::json_pointer at(r.pointer);
        // Removing goes through the parent, which must exist: for "/objective" that is the
        // document itself, and back() is the key. Assigning through doc[at] creates a member the
        // good level lacks, such as "/timed" or "/version".
        if (r.value.is_null())
            doc.at(at.parent_pointer()).erase(at.back());
        else
            doc[at] = r.value;
        try {
            LevelFile::Parse(doc);
            ADD_FAILURE() << r.pointer << " was accepted";
        } catch (const std::exception& e) {
            // The match is on part of the message, so a row fixes which value is blamed, not the
            // whole wording.
            EXPECT_NE(std::string(e.what()).find(r.named), std::string::npos)
                << r.pointer << ": " << e.what();
        }
    }
    // A document whose root is an array is refused as well, before there is any member to name.
    EXPECT_THROW(LevelFile::Parse(json::array()), std::exception);
}

TEST(LevelFile, MissingOrMalformedFileIsOneErrorLine) {
    hrtest::TempDir content;
    // Three ways to be unreadable: JSON cut off in the middle, good JSON whose objective has the
    // wrong type, and a good level of a newer format version. A fourth name, absent.json, is never
    // written.
    hrtest::WriteFile(content.File("broken.json"), "{\"objective\": ");
    hrtest::WriteFile(content.File("wrong.json"), "{\"objective\": 3}");
    json newer = MinimalLevel();
    newer["version"] = 3;
    hrtest::WriteFile(content.File("newer.json"), newer.dump());
    hrtest::TestRuntime t(nlohmann::json{{"assets", {{"contentDir", content.path()}}}});
    // Done before the counting starts, so the catalogue's own error about broken.json is not taken
    // for one of Load's.
    hr::Assets::Get();  // the catalogue reads the folder once (and logs the broken file)
    for (const char* file : {"absent.json", "broken.json", "wrong.json", "newer.json"}) {
        // Counted anew for each file, so the check is for exactly one more error per Load,
        // whatever was logged earlier.
        const int before = t.log().CountLevel(hr::LogLevel::Error);
        EXPECT_FALSE(LevelFile::Load(file).has_value()) << file;
        EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), before + 1) << file;
    }
    EXPECT_TRUE(
        t.log().Contains("Level file newer.json is not a level: version 3 is newer than "
                         "version 1, the newest this game reads"));
}

// The level picked cannot be read: one error line, and the loading screen takes the player back
// to the level selection with the saved game as it was. The levels that can be read still play.
TEST(LevelFile, ALevelThatCannotBeReadSendsThePlayerBackToTheLevelSelection) {
    hrtest::TempDir content;
    std::filesystem::copy(hr::Assets::Dir() + "/content", content.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    // Level index 1 is level02.json. It is overwritten after the copy, so this one level is broken
    // and the rest of the content stays whole.
    hrtest::WriteFile(content.File(LevelFile::Name(0, 1)), "{\"objective\": ");
    hrtest::TestRuntime t(json{{"assets", {{"contentDir", content.path()}}}});
    InstallGame(t.rt());
    GameData& d = GameDataManager::Instance().gameData;
    d.coins = 777;
    d.currentLevel = 1;
    GameDataManager::Instance().SaveProgress();
    // The text of the save file before the failed load; comparing it whole shows later that
    // nothing in it was rewritten differently.
    const std::string saved = hrtest::ReadFile(t.data().File("GameData.json"));

    t.rt().LoadScene("Gameplay");
    ASSERT_TRUE(t.RunUntil([&] { return t.rt().ActiveScene().name() == "LevelSelection"; }, 5));
    // One error line, naming the file (the loading screen's ads may log their own).
    int aboutTheLevel = 0;
    for (const hr::LogEntry& e : t.log().Entries())
        if (e.level == hr::LogLevel::Error && e.text.find("level") != std::string::npos)
            ++aboutTheLevel;
    EXPECT_EQ(aboutTheLevel, 1);
    EXPECT_EQ(t.log().Count("level02.json"), 1);
    EXPECT_EQ(t.log().Count("Gameplay: level 2 of mode 1 started"), 0);
    EXPECT_EQ(hrtest::ReadFile(t.data().File("GameData.json")), saved);
    EXPECT_EQ(GameDataManager::Instance().gameData.coins, 777);

    // Index 2 is level 3, whose file was left intact. d still refers to the live record, so the
    // next load of the scene picks this level up.
    d.currentLevel = 2;
    t.rt().LoadScene("Gameplay");
    t.RunFrames(2);
    EXPECT_EQ(t.log().Count("Gameplay: level 3 of mode 1 started"), 1);
}

}  // namespace
