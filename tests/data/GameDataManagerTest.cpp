/*
 * Checks how the saved game record is created, loaded, set aside when unusable and written back,
 * using real files in a test runtime's data directory. Most tests put a file in place, let the
 * runtime's first GameDataManager::Instance() call read it, then compare the record in memory, the
 * bytes on disk and the error lines in the log. The file must therefore be there before that call.
 * t.Boot() starts a new runtime on the same directory, so saved values come back and unsaved ones
 * do not.
 */
#include "data/GameDataManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "data/GameDataFileHandler.h"
#include "data/GameManager.h"
#include "data/NewGameFile.h"
#include "platform/locale/Catalogue.h"
#include "support/FileSizeLimit.h"
#include "support/TestRuntime.h"

namespace {

using hr::LogLevel;

// A runtime whose data directory may hold a save file before the first use of the manager.
class GameDataManagerTest : public ::testing::Test {
  protected:
    std::string SavePath() const { return t.data().File("GameData.json"); }
    std::string SaveFile() const { return hrtest::ReadFile(SavePath()); }
    int Errors() { return t.log().CountLevel(LogLevel::Error); }
    const hr::LogEntry* FirstError() {
        for (const auto& e : t.log().Entries())
            if (e.level == LogLevel::Error) return &e;
        return nullptr;
    }

    hrtest::TestRuntime t;
};

TEST_F(GameDataManagerTest, FirstStartWritesAndUsesTheNewGame) {
    GameDataManager& manager = GameDataManager::Instance();
    EXPECT_EQ(&GameDataManager::Instance(), &manager);
    EXPECT_EQ(manager.gameData, GameData{});
    EXPECT_EQ(SaveFile(), hrtest::kNewGameFile);
    // The missing file is mentioned in the log but not at error level, so the count below stays at
    // 0.
    EXPECT_TRUE(t.log().Contains("File path " + SavePath() + " is invalid"));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(GameDataManagerTest, EachRuntimeReadsTheFileAfresh) {
    GameDataManager::Instance().gameData.coins = 50;
    GameDataManager::Instance().SaveProgress();
    GameDataManager::Instance().gameData.coins = 80;  // never saved
    // The 80 lives only in memory: a manager carried over from the old runtime would still show
    // it, while a new read gives the saved 50.
    t.Boot();
    EXPECT_EQ(GameDataManager::Instance().gameData.coins, 50);
}

// A file that cannot be used: the game starts anew, one error line, the old bytes kept aside.
TEST_F(GameDataManagerTest, UnusableFileIsSetAsideForANewGame) {
    // The truncated row keeps 20 of these 41 characters, which cuts the text inside the second
    // key.
    const std::string full = R"({"coins": 40, "unlockedLevelsInMode1": 3})";
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first four rows are not valid JSON, the next two are JSON but not an object, and the
    // last two are objects with a member of the wrong type, which costs the whole record, valid
    // coins included. The binary row passes its length because a string built from the bare
    // literal would end at the leading zero byte.
    const std::vector<Case> cases = {
        {"malformed", R"({"coins": 40,, "currentMode": 1})"},
        {"empty", ""},
        {"truncated", full.substr(0, full.size() / 2)},
        {"binary", std::string("\x00\xff\xfe\x01PK\x03\x04", 8)},
        {"null", "null"},
        {"not an object", "[1, 2, 3]"},
        {"wrong member type", R"({"coins": "forty"})"},
        {"wrong settings type", R"({"coins": 40, "gameSettings": [1.0, 0]})"},
    };
    for (const Case& c : cases) {
        // A new runtime makes the Instance() call below a first use again. Clearing the log limits
        // Errors() to this row, and emptying the directory frees the .corrupt-1 name that each row
        // expects.
        t.Boot();
        t.log().Clear();
        std::filesystem::remove_all(t.data().path());
        std::filesystem::create_directories(t.data().path());
        hrtest::WriteFile(SavePath(), c.bytes);

        EXPECT_EQ(GameDataManager::Instance().gameData, GameData{}) << c.what;
        EXPECT_EQ(SaveFile(), hrtest::kNewGameFile) << c.what;
        EXPECT_EQ(hrtest::ReadFile(SavePath() + ".corrupt-1"), c.bytes) << c.what;
        // Ends the test if no error was logged, as FirstError() would then return nullptr and the
        // next line dereferences it.
        ASSERT_EQ(Errors(), 1) << c.what;
        // The failure's message, then where it happened.
        const std::string& text = FirstError()->text;
        EXPECT_NE(text.find("\nat GameDataFileHandler::LocalReadGameData (" + SavePath() + ")"),
                  std::string::npos)
            << c.what << ": " << text;
        EXPECT_NE(text.find('\n'), 0u) << c.what;  // a message before the line feed
    }
}

TEST_F(GameDataManagerTest, UnreadableFileIsSetAsideForANewGame) {
    // A directory under the save's name makes the read fail even for root, whom permission bits
    // would not stop.
    std::filesystem::create_directory(SavePath());
    EXPECT_EQ(GameDataManager::Instance().gameData, GameData{});
    EXPECT_EQ(SaveFile(), hrtest::kNewGameFile);
    EXPECT_TRUE(std::filesystem::is_directory(SavePath() + ".corrupt-1"));
    EXPECT_EQ(Errors(), 1);
}

TEST_F(GameDataManagerTest, OlderFileLoadsAndKeepsWhatTheGameDoesNotChange) {
    // The text lacks unlockedLevelsInMode2 and gameSettings, which must take their new-game
    // values, and holds dailyRewardDay, which the record does not know. Neither counts as an
    // error.
    hrtest::WriteFile(SavePath(), R"({
  "coins": 300,
  "currentMode": 1,
  "unlockedLevelsInMode1": 5,
  "gameplaySessionCount": 7,
  "dailyRewardDay": 4
})");
    GameData& data = GameDataManager::Instance().gameData;
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(data.coins, 300);
    EXPECT_EQ(data.currentMode, 1);
    EXPECT_EQ(data.unlockedLevelsInMode1, 5);
    EXPECT_EQ(data.unlockedLevelsInMode2, 1);
    EXPECT_EQ(data.gameSettings, GameSettings{});
    EXPECT_EQ(data.gameplaySessionCount, 7);

    data.coins += 100;
    GameDataManager::Instance().SaveProgress();
    const auto saved = nlohmann::json::parse(SaveFile());
    // The session count is not touched by this test, so it must pass through load and save intact,
    // whereas the unknown dailyRewardDay is dropped by the save.
    EXPECT_EQ(saved["gameplaySessionCount"], 7);
    EXPECT_EQ(saved["coins"], 400);
    EXPECT_FALSE(saved.contains("dailyRewardDay"));
    t.Boot();
    EXPECT_EQ(GameDataManager::Instance().gameData.gameplaySessionCount, 7);
}

TEST_F(GameDataManagerTest, VolumeRoundTripsAsWritten) {
    GameDataManager::Instance().gameData.gameSettings.masterVolume = 0.3f;
    GameDataManager::Instance().SaveProgress();
    // As a double, 0.3f is about 0.300000012. The comma in the searched text makes sure that the
    // number ends right after 0.3, and the last check that this short form still reads back as the
    // same float.
    EXPECT_NE(SaveFile().find("\"masterVolume\": 0.3,"), std::string::npos) << SaveFile();
    t.Boot();
    EXPECT_EQ(GameDataManager::Instance().gameData.gameSettings.masterVolume, 0.3f);
}

// Saves that cannot be written: an error line each, the memory and the old file unchanged.
TEST_F(GameDataManagerTest, FailedSavesLeaveTheGameRunning) {
    // The first use writes the new-game file before the size limit applies; that is the old file
    // compared at the end.
    GameDataManager& manager = GameDataManager::Instance();
    {
        // The record does not fit in a file (a full disk, even for root).
        const hrtest::FileSizeLimit limit(16);
        // Both saves in this block fail, yet the values stay in memory. The limit ends with the
        // block, so the third failure comes from the infinite volume alone.
        manager.gameData.coins = 75;
        manager.SaveProgress();
        manager.gameData.currentLevel = 2;
        manager.SaveProgress();
    }
    // A volume that JSON cannot hold is refused rather than written as a broken file.
    manager.gameData.gameSettings.masterVolume = std::numeric_limits<float>::infinity();
    manager.SaveProgress();

    EXPECT_EQ(Errors(), 3);
    EXPECT_EQ(t.log().Count("\nat GameDataFileHandler::LocalSaveGameData (" + SavePath() + ")"), 3);
    EXPECT_EQ(manager.gameData.coins, 75);
    EXPECT_EQ(manager.gameData.currentLevel, 2);
    EXPECT_EQ(SaveFile(), hrtest::kNewGameFile);
    t.RunFrames(3);
    EXPECT_EQ(&GameDataManager::Instance(), &manager);
}

TEST(GameManager, TrialFlagStartsClearInEveryRuntime) {
    hrtest::TestRuntime t;
    EXPECT_FALSE(GameManager::Instance().testTruckUsed);
    GameManager::Instance().testTruckUsed = true;
    EXPECT_TRUE(GameManager::Instance().testTruckUsed);
    t.Boot();
    EXPECT_FALSE(GameManager::Instance().testTruckUsed);
    // Using GameManager creates no save file, and the flag is not carried over to the next
    // runtime.
    EXPECT_FALSE(std::filesystem::exists(t.data().File("GameData.json")));
}

// The real program on an empty data directory: the dump is the save file's first use.
TEST(GameDataExe, DumpWritesAndShowsTheNewGame) {
    hrtest::TempDir data;
    hrtest::TempDir scripts;
    const std::string script = scripts.File("dump.hrs");
    hrtest::WriteFile(script, "frames 1\ndump\n");
    const std::string command = std::string(HR_GAME_EXE) + " --headless --data-dir '" +
                                data.path() + "' --script '" + script + "' 2>/dev/null";
    std::FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string stdoutText;
    char buffer[4096];
    // Reading until fread gives 0 drains the pipe before pclose, so the program can't block on a
    // full pipe or write to a closed one.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, out))
        stdoutText.append(buffer, n);
    EXPECT_EQ(::pclose(out), 0) << stdoutText;

    EXPECT_EQ(hrtest::ReadFile(data.File("GameData.json")), hrtest::kNewGameFile);
    std::istringstream lines(stdoutText);
    std::string line;
    nlohmann::json dump;
    // Lines that do not start with a brace are skipped. If no dump is found, the value stays null
    // and the is_object() check ends the test.
    while (std::getline(lines, line))
        if (line.starts_with('{')) dump = nlohmann::json::parse(line);
    ASSERT_TRUE(dump.is_object()) << stdoutText;
    for (const char* key : {"time", "scene", "timeScale"})
        EXPECT_TRUE(dump.contains(key)) << key << " in " << line;
    EXPECT_EQ(dump["gameData"], nlohmann::json::parse(hrtest::kNewGameFile));
}

// The save's language: an older save without one, or one the game lacks, shows the system's;
// a code the game lacks stays in the file for a version that has it.
TEST(GameDataManagerLanguage, TheSavesChoiceOrTheSystems) {
    // With "fr", for example, the system's "de" is shown, chosen is false, one error is logged and
    // the next save keeps "fr". A number also logs an error but leaves no text to keep, so "" is
    // saved. An absent or empty choice is not an error.
    const struct {
        const char* what;
        const char* settings;  // the save's "gameSettings"
        const char* shown;
        bool chosen;
        int errors;
        const char* kept;  // the file's language after the next save
    } rows[] = {
        {"an older save: no field", R"({"masterVolume": 0.5})", "de", false, 0, ""},
        {"no choice", R"({"language": ""})", "de", false, 0, ""},
        {"the player's choice", R"({"language": "ru"})", "ru", true, 0, "ru"},
        {"a regional one", R"({"language": "pt-BR"})", "pt-BR", true, 0, "pt-BR"},
        {"one the game lacks", R"({"language": "fr"})", "de", false, 1, "fr"},
        {"no text", R"({"language": 3})", "de", false, 1, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        hrtest::TestRuntime t(nlohmann::json{{"locale", {{"system", "de_AT.UTF-8"}}}});
        hrtest::WriteFile(t.data().File("GameData.json"),
                          std::string(R"({"coins": 70, "gameSettings": )") + r.settings + "}");
        // Uses the catalogue before the log is cleared, so that lines from its first use are not
        // counted in r.errors. The save's language must then take effect on a catalogue already in
        // use.
        hr::Catalogue::Get();
        t.log().Clear();
        GameDataManager& manager = GameDataManager::Instance();
        EXPECT_EQ(manager.gameData.coins, 70);  // a bad language costs nothing else
        EXPECT_EQ(hr::Catalogue::Get().language(), r.shown);
        EXPECT_EQ(hr::Catalogue::Get().chosen(), r.chosen);
        EXPECT_EQ(t.log().CountLevel(LogLevel::Error), r.errors);
        manager.SaveProgress();
        const nlohmann::json saved =
            nlohmann::json::parse(hrtest::ReadFile(t.data().File("GameData.json")));
        EXPECT_EQ(saved["gameSettings"]["language"], r.kept);
    }
}

}  // namespace
