/*
 * Runs the loaders of trucks, modes and prizes over the shipped JSON files, over small files
 * written for a single case, and over a corpus of odd JSON. The usual path is to make a
 * TestRuntime, write a file into its data folder, load it, then check both the returned entries
 * and the lines in the runtime's log. The two belong together: a bad field falls back to its
 * default and a bad entry keeps its index, so the log is where the fault shows. A file that cannot
 * be read, or is of a wrong format version, gives an empty list and an error line.
 */
#include "data/ContentReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/LevelFormat.h"
#include "gameplay/LevelData.h"
#include "platform/assets/Assets.h"
#include "support/JsonInputs.h"
#include "support/TestRuntime.h"

namespace {

// The shipped content: what the screens and the prizes rely on.
TEST(ContentReader, ShippedContentIsComplete) {
    hrtest::TestRuntime t;
    const auto trucks = ContentReader::LoadTrucks(hr::Assets::ContentDir() + "/trucks.json");
    const auto modes = ContentReader::LoadModes(hr::Assets::ContentDir() + "/levels.json");
    const auto prizes = ContentReader::LoadPrizes(hr::Assets::ContentDir() + "/prizes.json");
    // The log gathers errors from the three loads above, so a single faulty field in the shipped
    // files fails here even when its default would satisfy the checks below.
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 0);
    // An ASSERT, since the lines below index into the list and must not run on a shorter one.
    ASSERT_GE(trucks.size(), 6u);
    EXPECT_FALSE(trucks[0].info.isLocked) << "the first truck is owned";
    for (size_t i = 1; i < trucks.size(); ++i) {
        // A truck that is not owned from the start needs a price above 0. A price that failed to
        // load would read as 0 and be caught here too.
        EXPECT_TRUE(trucks[i].info.isLocked) << trucks[i].info.name;
        EXPECT_GT(trucks[i].info.coinsPrice, 0) << trucks[i].info.name;
        EXPECT_FALSE(trucks[i].model.empty()) << trucks[i].info.name;
    }
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_GE(modes[0].levelCount, 10);
    EXPECT_GE(modes[1].levelCount, 1);
    EXPECT_GE(prizes.size(), 5u) << "days 3 and 5 hand out trucks";
    // Inside this loop t is a truck and hides the runtime of the same name.
    for (const auto& t : trucks)
        EXPECT_TRUE(hr::Assets::Get().HasSprite(t.model)) << t.model;
    for (const auto& p : prizes)
        EXPECT_TRUE(hr::Assets::Get().HasSprite(p.picture.name)) << p.picture.name;
    for (const auto& m : modes)
        EXPECT_TRUE(hr::Assets::Get().HasSprite(m.picture)) << m.title;
    // The levels list and every level file say which level format they are written in.
    std::vector<std::string> files = {"levels.json"};
    // LevelFile::Name takes the mode and the level counted from 0. With the least counts accepted
    // above, 10 and 1 levels, the list holds 12 files: levels.json and 11 level files.
    for (size_t m = 0; m < modes.size(); ++m)
        for (int l = 0; l < modes[m].levelCount; ++l)
            files.push_back(LevelFile::Name(static_cast<int>(m), l));
    for (const std::string& file : files) {
        const auto doc =
            nlohmann::json::parse(hrtest::ReadFile(hr::Assets::ContentDir() + "/" + file));
        // A file without a version reads as 0 here and so differs from the format's version. The
        // loader itself accepts a list without one, so this is the check that makes shipped files
        // name it.
        EXPECT_EQ(doc.value("version", 0), LevelFormat::kVersion) << file;
    }
}

// A truck's cab colour is "#RRGGBB"; left out it is grey, and a bad one is grey with a line.
TEST(ContentReader, TruckColoursAreHexWithGreyForMissingOrBad) {
    hrtest::TestRuntime t;
    const std::string path = t.data().File("trucks.json");
    // Only the colour differs in kind between the entries: A is well formed, B has none, C has
    // five digits, D is a list of numbers and E ends in G, which is not a hex digit.
    hrtest::WriteFile(path, R"({"trucks": [
        {"name": "A", "colour": "#0984e3", "coinsPrice": 0, "isLocked": false, "speed": 1, "brakes": 1, "control": 1},
        {"name": "B", "coinsPrice": 0, "isLocked": false, "speed": 1, "brakes": 1, "control": 1},
        {"name": "C", "colour": "#12345", "coinsPrice": 0, "isLocked": false, "speed": 1, "brakes": 1, "control": 1},
        {"name": "D", "colour": [1, 0, 0], "coinsPrice": 0, "isLocked": false, "speed": 1, "brakes": 1, "control": 1},
        {"name": "E", "colour": "#12345G", "coinsPrice": 0, "isLocked": false, "speed": 1, "brakes": 1, "control": 1}
    ]})");
    const auto trucks = ContentReader::LoadTrucks(path);
    ASSERT_EQ(trucks.size(), 5u);
    const hr::Color grey = hr::Color::FromRgb(0x8A9099);
    EXPECT_EQ(trucks[0].colour, hr::Color::FromRgb(0x0984E3));
    EXPECT_EQ(trucks[1].colour, grey);
    // Starts at 2 because A and B are the entries without a fault. Entries are numbered from 0 in
    // the log, so C is "entry 2".
    for (size_t i = 2; i < trucks.size(); ++i) {
        EXPECT_EQ(trucks[i].colour, grey) << trucks[i].info.name;
        std::string line = "entry ";
        line += std::to_string(i);
        line += " has a bad or missing \"colour\"";
        EXPECT_TRUE(t.log().Contains(line));
    }
    // B is grey like the bad ones, but a colour left out is allowed and must not be logged. As B
    // has no model either, this also shows that a missing model gives no line.
    EXPECT_FALSE(t.log().Contains("entry 1 "));
}

// A truck is known by its place in the list, so a faulty entry is filled with defaults instead of
// being dropped; dropping entry 2 here would move D from index 3 to 2. Faults are handled field by
// field: B loses its price but keeps its name.
TEST(ContentReader, BadEntriesKeepTheirPlaces) {
    hrtest::TestRuntime t;
    const std::string path = t.data().File("trucks.json");
    hrtest::WriteFile(path, R"({"trucks": [
        {"name": "A", "coinsPrice": 0, "isLocked": false, "speed": 75, "brakes": 50, "control": 100},
        {"name": "B", "coinsPrice": "cheap", "isLocked": false, "speed": 1, "brakes": 2, "control": 3},
        7,
        {"name": "D", "coinsPrice": 9, "isLocked": true, "speed": 101, "brakes": 0, "control": 0}
    ]})");
    const auto trucks = ContentReader::LoadTrucks(path);
    ASSERT_EQ(trucks.size(), 4u);
    EXPECT_EQ(trucks[0].info.speed, 75);
    EXPECT_EQ(trucks[0].info.control, 100);
    EXPECT_EQ(trucks[1].info.name, "B");
    EXPECT_EQ(trucks[1].info.coinsPrice, 0);
    // The entry that is the number 7 becomes a default truck, and that default is locked, so a
    // broken entry does not hand out a truck.
    EXPECT_TRUE(trucks[2].info.isLocked);
    // 100 is accepted for A's control, while 101 is past the range and falls back to 0 rather than
    // being cut to 100.
    EXPECT_EQ(trucks[3].info.speed, 0);
    EXPECT_TRUE(t.log().Contains("entry 1 has a bad or missing \"coinsPrice\""));
    EXPECT_TRUE(t.log().Contains("entry 2 is not an object"));
    EXPECT_TRUE(t.log().Contains("entry 3 has a bad or missing \"speed\""));
}

// A levels file without an entry for each mode, or with a bad count, or of a level format this
// game does not read, is an error line; the mode has no levels (and its button stays shut).
TEST(ContentReader, ModesWithoutLevelsAreAnErrorLine) {
    // Each row gives a file's text, the number of modes returned and a part of the one error line
    // expected. The rows without a version get no extra line for that, so leaving it out is
    // allowed. A count written as text, "12", is refused and not converted.
    const struct {
        const char* text;
        size_t modes;
        const char* error;
    } rows[] = {
        {R"({"modes": []})", 0, "lists 0 of the 2 modes"},
        {R"({"modes": [{"title": "A", "levelCount": 3}]})", 1, "lists 1 of the 2 modes"},
        {R"({"modes": [{"levelCount": -1}, {"levelCount": 2}]})", 2,
         "entry 0 has a bad or missing \"levelCount\""},
        {R"({"modes": [{"levelCount": "12"}, {"levelCount": 2}]})", 2,
         "entry 0 has a bad or missing \"levelCount\""},
        // A list written for a newer level format is not read at all.
        {R"({"version": 2, "modes": [{"levelCount": 3}, {"levelCount": 2}]})", 0,
         "levels.json is not read: version 2 is newer than version 1, the newest this game reads"},
        {R"({"version": "1", "modes": [{"levelCount": 3}, {"levelCount": 2}]})", 0,
         "levels.json is not read: version is not a whole number from 1"},
    };
    for (const auto& r : rows) {
        // A new runtime for each row starts with an empty log, which the count of exactly one
        // error below relies on.
        hrtest::TestRuntime t;
        const std::string path = t.data().File("levels.json");
        hrtest::WriteFile(path, r.text);
        const auto modes = ContentReader::LoadModes(path);
        EXPECT_EQ(modes.size(), r.modes) << r.text;
        if (!modes.empty()) {
            // The row with a single mode has a good count of 3, which is kept although the list is
            // too short. In the rows with two modes the first count is the bad one and reads as 0.
            EXPECT_EQ(modes[0].levelCount, modes.size() == 1 ? 3 : 0) << r.text;
        }
        EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 1) << r.text;
        EXPECT_TRUE(t.log().Contains(r.error)) << r.text;
    }
}

// Each mode's look (environment, fog, minimap heights) is optional: what is left out keeps the
// city's look, and a bad field is one error line naming its place in the file.
TEST(ContentReader, ModeLookIsReadAndChecked) {
    // A default-constructed entry carries the city's look, so the rows can name its fog without
    // repeating the numbers.
    const ModeEntry city;
    const struct {
        const char* what;
        const char* look;   // the fields after "levelCount" of the second mode
        const char* error;  // "" when the entry reads cleanly
        std::string environment;
        hr::Color fog;
        // The heights after loading; the defaults are 7 and 60. A bad height is replaced alone:
        // minimum 0 with maximum 90 gives 7 and 90. The order is checked after the defaults are
        // filled in, so a lone maximum of 5 clashes with the default minimum 7, and both go back
        // to 7 and 60.
        float minimum, maximum;
    } rows[] = {
        {"everything given",
         R"("environment": "Offroad", "fog": [0.8, 0.72, 0.58, 1],
            "minimapHeights": {"minimum": 12, "maximum": 90})",
         "",
         "Offroad",
         {0.8f, 0.72f, 0.58f, 1},
         12,
         90},
        {"nothing given", "", "", city.environment, city.fog, 7, 60},
        {"one height given", R"("minimapHeights": {"maximum": 75})", "", "City", city.fog, 7, 75},
        {"environment not a name",
         R"("environment": 3, "fog": [0, 0, 0, 1])",
         "modes[1].environment is not a name",
         "City",
         {0, 0, 0, 1},
         7,
         60},
        {"empty environment", R"("environment": "")", "modes[1].environment is not a name", "City",
         city.fog, 7, 60},
        {"fog of three numbers", R"("fog": [0.1, 0.2, 0.3])",
         "modes[1].fog is not four numbers from 0 to 1", "City", city.fog, 7, 60},
        {"fog past 1", R"("fog": [0.1, 0.2, 0.3, 1.5])",
         "modes[1].fog is not four numbers from 0 to 1", "City", city.fog, 7, 60},
        {"fog with a text", R"("fog": [0.1, "0.2", 0.3, 1])",
         "modes[1].fog is not four numbers from 0 to 1", "City", city.fog, 7, 60},
        {"heights as a list", R"("minimapHeights": [12, 90])",
         "modes[1].minimapHeights is not an object", "City", city.fog, 7, 60},
        {"zero height", R"("minimapHeights": {"minimum": 0, "maximum": 90})",
         "modes[1].minimapHeights.minimum is not a height", "City", city.fog, 7, 90},
        {"height as a text", R"("minimapHeights": {"minimum": 12, "maximum": "high"})",
         "modes[1].minimapHeights.maximum is not a height", "City", city.fog, 12, 60},
        {"minimum above maximum", R"("minimapHeights": {"minimum": 80, "maximum": 20})",
         "modes[1].minimapHeights has its minimum above its maximum", "City", city.fog, 7, 60},
        {"maximum below the default minimum", R"("minimapHeights": {"maximum": 5})",
         "modes[1].minimapHeights has its minimum above its maximum", "City", city.fog, 7, 60},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        hrtest::TestRuntime t;
        const std::string path = t.data().File("levels.json");
        // The comma is added only when there are fields to follow it; a trailing comma would make
        // the file invalid JSON and the row would test the parser instead.
        const std::string second = *r.look ? std::string(", ") + r.look : "";
        hrtest::WriteFile(path, R"({"modes": [{"title": "A", "levelCount": 3},
                                              {"title": "B", "levelCount": 2)" +
                                    second + "}]}");
        const auto modes = ContentReader::LoadModes(path);
        ASSERT_EQ(modes.size(), 2u);
        // A fault in the look must not cost the mode its levels.
        EXPECT_EQ(modes[1].levelCount, 2);
        EXPECT_EQ(modes[1].environment, r.environment);
        EXPECT_EQ(modes[1].fog, r.fog);
        EXPECT_EQ(modes[1].minimapMinimumHeight, r.minimum);
        EXPECT_EQ(modes[1].minimapMaximumHeight, r.maximum);
        // One line at most, even in the rows where both heights fall back. The row with a bad
        // environment also has a good fog, which must still be taken.
        EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), *r.error ? 1 : 0);
        if (*r.error) {
            // The whole line is compared from the path on, so the place, such as modes[1].fog,
            // must name the second mode and not the first.
            EXPECT_TRUE(t.log().Contains("Content file " + path + ": " + r.error));
        }
    }
}

// A mode's level cards and its unlock by video: left out, plate cards and no video; a bad
// value is one error line naming its place, and the default stays.
TEST(ContentReader, ModeCardsAndUnlockByVideoAreReadAndChecked) {
    // The rows spell out the defaults as well, so "plate" and false are covered both as given
    // values and as what remains after a fault. The number 1 is not taken for true.
    const struct {
        const char* fields;  // after "levelCount" of the second mode
        const char* error;   // "" when the entry reads cleanly
        LevelCardStyle cards;
        bool unlockByVideo;
    } rows[] = {
        {"", "", LevelCardStyle::Plate, false},
        {R"("cards": "marker", "unlockByVideo": true)", "", LevelCardStyle::Marker, true},
        {R"("cards": "plate", "unlockByVideo": false)", "", LevelCardStyle::Plate, false},
        {R"("cards": "round")", "modes[1].cards is not \"plate\" or \"marker\"",
         LevelCardStyle::Plate, false},
        {R"("unlockByVideo": 1)", "modes[1].unlockByVideo is not true or false",
         LevelCardStyle::Plate, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fields);
        hrtest::TestRuntime t;
        const std::string path = t.data().File("levels.json");
        const std::string second = *r.fields ? std::string(", ") + r.fields : "";
        hrtest::WriteFile(path,
                          R"({"modes": [{"levelCount": 3}, {"levelCount": 2)" + second + "}]}");
        const auto modes = ContentReader::LoadModes(path);
        ASSERT_EQ(modes.size(), 2u);
        EXPECT_EQ(modes[1].cards, r.cards);
        EXPECT_EQ(modes[1].unlockByVideo, r.unlockByVideo);
        EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), *r.error ? 1 : 0);
        if (*r.error) {
            EXPECT_TRUE(t.log().Contains("Content file " + path + ": " + r.error));
        }
    }
}

// The file is never written, so the loader meets a path that does not exist. It must return an
// empty list and log it, not throw.
TEST(ContentReader, MissingFileIsAnErrorLine) {
    hrtest::TestRuntime t;
    EXPECT_TRUE(ContentReader::LoadPrizes(t.data().File("none.json")).empty());
    EXPECT_TRUE(t.log().Contains("cannot be read"));
}

// Every reader of a JSON file survives the parser test corpus.
TEST(ContentReader, ParserCorpusNeverCrashes) {
    hrtest::TestRuntime t;
    int files = 0;
    for (const hrtest::CorpusFile& f : hrtest::JsonInputs()) {
        const std::string path = t.data().File("content.json");
        const std::string& name = f.name;
        hrtest::WriteFile(path, f.text);
        // The same path is used for each corpus file, so without clearing the log a line from an
        // earlier file would satisfy the check below.
        t.log().Clear();
        // The returned lists are ignored: the point is that the three loaders come back at all, as
        // an escaping exception would end the test.
        ContentReader::LoadTrucks(path);
        ContentReader::LoadModes(path);
        ContentReader::LoadPrizes(path);
        // None of the corpus files holds our lists, so each read is refused with an error.
        if (name.starts_with("n_")) {
            EXPECT_TRUE(t.log().Contains(path)) << name;
        }
        ++files;
    }
    // The loop alone would pass on an empty corpus, so the number of files read is checked as
    // well.
    hrtest::ExpectCorpusCovered(files);
}

}  // namespace
