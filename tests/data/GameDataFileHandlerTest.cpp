/*
 * Checks how a GameData record becomes the text of the save file and how such text becomes a
 * record again. Most cases work on strings through the helpers Text and Read; the last test goes
 * through the file in the runtime's data folder. The reader treats input in three ways: missing
 * members keep the new game's values, some out-of-range values are repaired with an error line,
 * and wrong types or numbers that do not fit throw. When reading from disk, a rejected file yields
 * no record and is moved aside.
 */
#include "data/GameDataFileHandler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/NewGameFile.h"
#include "support/JsonInputs.h"
#include "support/TestRuntime.h"

namespace {

using Handler = GameDataFileHandler;
using Steering = GameSettings::SteeringControlsType;

// Uses the handler's own list of converters; the converter test below passes a list of its own
// instead.
std::string Text(const GameData& data) {
    return Handler::ToText(data, Handler::converters);
}
// Lets exceptions from the reader through, which the tests of rejected values depend on.
GameData Read(const std::string& text) {
    return Handler::FromText(text, Handler::converters);
}

// Compares whole texts, so the order of the members, the indent of two spaces and the form of
// empty lists are all fixed. A member added to the record has to be added to these texts too.
TEST(GameDataFileHandler, WritesTheExactLayout) {
    GameData trucks;
    trucks.coins = 1250;
    trucks.currentPlayer = 1;
    trucks.playersData =
        std::vector<PlayerSaveableData>{{"Hauler \"Big\" Ünimog", false}, {"Tanker", true}};
    trucks.gameSettings = {0.5f, Steering::STEER, "pt-BR", 150};
    GameData emptyList;
    // Makes the list present but without trucks, which is different from a list that was never
    // set. It is written as [].
    emptyList.playersData.emplace();

    struct Case {
        const char* what;
        GameData data;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"new game", GameData{}, hrtest::kNewGameFile},
        {"trucks and settings", trucks, R"({
  "coins": 1250,
  "currentMode": 0,
  "currentPlayer": 1,
  "currentLevel": 0,
  "unlockedLevelsInMode1": 1,
  "unlockedLevelsInMode2": 1,
  "starsInMode1": [],
  "starsInMode2": [],
  "gameplaySessionCount": 0,
  "playersData": [
    {
      "name": "Hauler \"Big\" Ünimog",
      "isLocked": false
    },
    {
      "name": "Tanker",
      "isLocked": true
    }
  ],
  "gameSettings": {
    "masterVolume": 0.5,
    "steeringControls": 2,
    "language": "pt-BR",
    "textScale": 150
  }
})"},
        {"empty truck list", emptyList, R"({
  "coins": 0,
  "currentMode": 0,
  "currentPlayer": 0,
  "currentLevel": 0,
  "unlockedLevelsInMode1": 1,
  "unlockedLevelsInMode2": 1,
  "starsInMode1": [],
  "starsInMode2": [],
  "gameplaySessionCount": 0,
  "playersData": [],
  "gameSettings": {
    "masterVolume": 1.0,
    "steeringControls": 0,
    "language": "",
    "textScale": 100
  }
})"},
    };
    for (const Case& c : cases) {
        // Both directions are checked against the same literal text, so a mistake made alike in
        // writing and reading cannot cancel itself out.
        EXPECT_EQ(Text(c.data), c.file) << c.what;
        EXPECT_EQ(Read(c.file), c.data) << c.what;
    }
}

// The volume is written as the shortest text that reads back as the same 32-bit float.
TEST(GameDataFileHandler, VolumeIsTheShortestTextOfTheFloat) {
    struct Case {
        float volume;
        const char* text;
    };
    // Whole values keep their ".0", so they stay floating-point numbers in the file. 2.0 comes
    // back unchanged: the handler does not limit the volume.
    const std::vector<Case> cases = {
        {0.3f, "0.3"},
        {0.1f, "0.1"},
        {0.75f, "0.75"},
        {0.0f, "0.0"},
        {1.0f / 3, "0.33333334"},
        {1e-7f, "1e-07"},
        {0.123456789f, "0.12345679"},
        {2.0f, "2.0"},
        // Read through a double and cast, this one would come back as its neighbour.
        {7.038531e-26f, "7.038531e-26"},
    };
    for (const Case& c : cases) {
        GameData data;
        data.gameSettings.masterVolume = c.volume;
        const std::string file = Text(data);
        // The comma and line end are part of the searched text. Without them "0.3" would also be
        // found in 0.30000001192092896, which is what the same float gives when written as a
        // double.
        EXPECT_NE(file.find(std::string("\"masterVolume\": ") + c.text + ",\n"), std::string::npos)
            << c.text << " in " << file;
        EXPECT_EQ(Read(file).gameSettings.masterVolume, c.volume) << c.text;
    }
}

TEST(GameDataFileHandler, MissingMembersKeepNewGameValuesAndUnknownOnesAreIgnored) {
    const GameData read =
        Read(R"({"coins": 120, "gameplaySessionCount": 7, "unlockedLevelsInMode1": 4,
        "playersData": [{"name": "Tanker"}], "gameSettings": {"steeringControls": 1},
        "extra": {"nested": [1, 2]}})");
    GameData expected;
    expected.coins = 120;
    expected.gameplaySessionCount = 7;
    expected.unlockedLevelsInMode1 = 4;
    // A truck saved without isLocked reads as locked.
    expected.playersData = std::vector<PlayerSaveableData>{{"Tanker", true}};
    expected.gameSettings.steeringControls = Steering::TILT;
    EXPECT_EQ(read, expected);
}

// The best stars of each level: written one per line, read back as they were; a save from before
// stars has no lists and reads as no stars anywhere; a count outside 0..3 (a hand-edited file)
// is brought into the range with one line and the rest of the file kept.
TEST(GameDataFileHandler, StarsRoundTripAndOlderSavesHaveNone) {
    GameData starred;
    starred.starsInMode1 = {3, 0, 2};
    starred.starsInMode2 = {1};
    const std::string file = Text(starred);
    // The search text runs on to the next member's name, so it also fixes where the two lists
    // stand in the file.
    EXPECT_NE(file.find("  \"starsInMode1\": [\n    3,\n    0,\n    2\n  ],\n  \"starsInMode2\": "
                        "[\n    1\n  ],\n  \"gameplaySessionCount\""),
              std::string::npos)
        << file;
    EXPECT_EQ(Read(file), starred);

    const GameData older = Read(R"({"coins": 5, "unlockedLevelsInMode1": 3})");
    EXPECT_TRUE(older.starsInMode1.empty());
    // Asking for a level past the end of its list gives 0, so callers need not compare the level
    // with the list's size.
    EXPECT_EQ(older.BestStars(0, 1), 0);
    EXPECT_EQ(older.BestStars(1, 0), 0);

    // Made only now, as the reads above are not checked for log lines; from here on errors are
    // counted.
    hrtest::TestRuntime t;
    const GameData edited = Read(R"({"starsInMode1": [7, -1, 2], "coins": 9})");
    // 7 comes down to 3 and -1 goes up to 0, while 2 stays. Each changed value has its own error
    // line, hence the two below.
    EXPECT_EQ(edited.starsInMode1, (std::vector<std::int32_t>{3, 0, 2}));
    EXPECT_EQ(edited.coins, 9);
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 2);
}

// The text size: an older save has none and reads 100 %; a size the settings do not offer reads
// 100 % with one error line, the rest of the save as it is.
TEST(GameDataFileHandler, TextScaleOfOlderAndEditedSaves) {
    EXPECT_EQ(Read(R"({"gameSettings": {"masterVolume": 0.5}})").gameSettings.textScale, 100);
    EXPECT_EQ(Read(R"({"gameSettings": {"textScale": 125}})").gameSettings.textScale, 125);
    hrtest::TestRuntime t;
    const GameData edited = Read(R"({"coins": 4, "gameSettings": {"textScale": 300}})");
    // Unlike a star count, a size that is not offered is not moved to the nearest one: 300 becomes
    // the default 100.
    EXPECT_EQ(edited.gameSettings.textScale, 100);
    EXPECT_EQ(edited.coins, 4);
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 1);
}

// Only a better result replaces the best; a first win past the list's end grows it with zeros.
TEST(GameData, KeepsTheBestStarsOfEachLevel) {
    GameData d;
    struct Step {
        int mode, level, stars;
        bool kept;
        int best;
    };
    // The steps share one record, so their order matters. The first grows the empty list to 0, 0,
    // 2; then 1 and an equal 2 are refused and 3 replaces the 2. Zero stars on a level without a
    // result is no improvement, and a negative level is refused without touching the lists.
    const std::vector<Step> steps = {
        {0, 2, 2, true, 2}, {0, 2, 1, false, 2}, {0, 2, 2, false, 2},  {0, 2, 3, true, 3},
        {1, 0, 1, true, 1}, {0, 0, 0, false, 0}, {0, -1, 3, false, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(d.KeepBestStars(s.mode, s.level, s.stars), s.kept)
            << s.mode << "/" << s.level << "/" << s.stars;
        EXPECT_EQ(d.BestStars(s.mode, s.level), s.best) << s.mode << "/" << s.level;
    }
    EXPECT_EQ(d.starsInMode1, (std::vector<std::int32_t>{0, 0, 3}));
    EXPECT_EQ(d.starsInMode2, (std::vector<std::int32_t>{1}));
}

// Null counts as left out for the settings object only in this place; a null star list or a null
// truck is rejected in the test below.
TEST(GameDataFileHandler, NullSettingsKeepTheDefaults) {
    EXPECT_EQ(Read(R"({"coins": 3, "gameSettings": null})").gameSettings, GameSettings{});
}

TEST(GameDataFileHandler, RejectsWrongTypesAndOutOfRangeValues) {
    // The numbers lie just or far outside their types: 3000000000 is above 2147483647, -2147483649
    // is one below the lowest 32-bit integer, and 1e300 fits a double but not a float. 1.0 is
    // refused for steeringControls because it is written as a floating-point number, although its
    // value is whole.
    const std::vector<const char*> files = {
        R"({"coins": "many"})",
        R"({"coins": 2.5})",
        R"({"coins": 3000000000})",
        R"({"currentLevel": -2147483649})",
        R"({"unlockedLevelsInMode2": true})",
        R"({"playersData": {"name": "Tanker"}})",
        R"({"playersData": [null]})",
        R"({"playersData": [{"name": 5, "isLocked": true}]})",
        R"({"playersData": [{"name": "Tanker", "isLocked": "yes"}]})",
        R"({"gameSettings": 3})",
        R"({"gameSettings": {"masterVolume": "loud"}})",
        R"({"gameSettings": {"masterVolume": 1e300}})",
        R"({"gameSettings": {"steeringControls": 1.0}})",
        R"({"gameSettings": {"textScale": "large"}})",
        R"({"starsInMode1": 3})",
        R"({"starsInMode1": null})",
        R"({"starsInMode2": [2, "three"]})",
        R"({"starsInMode2": [1.5]})",
    };
    for (const char* file : files)
        EXPECT_ANY_THROW(Read(file)) << file;
}

TEST(GameDataFileHandler, AcceptsTheEdgesOfTheIntegerRange) {
    const GameData read = Read(R"({"coins": 2147483647, "currentLevel": -2147483648})");
    EXPECT_EQ(read.coins, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign would be
    // applied only after the literal had its type.
    EXPECT_EQ(read.currentLevel, -2147483647 - 1);
}

TEST(GameDataFileHandler, ConvertersReshapeTheDocumentBothWays) {
    // The first function of a converter runs on the document when reading, before the record is
    // filled; the second runs when writing, after the record has become a document. Swapping them
    // would break both directions.
    const std::vector<Handler::JsonConverter> rename = {{
        [](nlohmann::ordered_json& doc) { doc["coins"] = doc["gold"]; },
        [](nlohmann::ordered_json& doc) { doc["gold"] = doc["coins"]; },
    }};
    GameData data;
    data.coins = 40;
    const std::string file = Handler::ToText(data, rename);
    EXPECT_NE(file.find("\"gold\": 40"), std::string::npos) << file;
    EXPECT_EQ(Handler::FromText(R"({"gold": 9})", rename).coins, 9);
}

// Every file of the JSON parsing corpus goes through the reader: no crash; a document that is
// not an object yields no record; a rejected file is set aside with its bytes.
TEST(GameDataFileHandler, ReadsTheJsonParsingCorpus) {
    hrtest::TestRuntime t;
    // LocalReadGameData takes no path: it looks for this name in the data folder of the runtime
    // made above.
    const std::string path = t.data().File("GameData.json");
    const std::string aside = path + ".corrupt-1";
    int files = 0;
    for (const hrtest::CorpusFile& f : hrtest::JsonInputs()) {
        const std::string& name = f.name;
        const std::string& bytes = f.text;
        hrtest::WriteFile(path, bytes);
        t.log().Clear();
        const std::optional<GameData> read = Handler::LocalReadGameData();
        ++files;
        if (name.starts_with("n_")) {
            EXPECT_FALSE(read) << name;
        }
        if (name.starts_with("y_")) {
            // Valid JSON may have a list or a bare number at the top, and such a file is refused
            // as a save. The objects in the corpus hold no member the save knows, so they read as
            // a new game.
            const bool object = nlohmann::json::parse(bytes).is_object();
            EXPECT_EQ(read.has_value(), object) << name;
            if (read) {
                EXPECT_EQ(*read, GameData{}) << name;
            }
        }
        EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), read ? 0 : 1) << name;
        if (!read) {
            // The rejected file must be moved and not copied, so that nothing is left under the
            // save's name, and its bytes must survive unchanged.
            EXPECT_FALSE(std::filesystem::exists(path)) << name;
            EXPECT_EQ(hrtest::ReadFile(aside), bytes) << name;
        }
        std::filesystem::remove(path);
        // Frees the name ending in .corrupt-1 for the next rejected file. Removing a file that is
        // not there is no error, so both calls can run whichever way the read went.
        std::filesystem::remove(aside);
    }
    hrtest::ExpectCorpusCovered(files);
}

}  // namespace
