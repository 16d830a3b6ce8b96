/*
 * Checks the catalogue of sprite and clip names that is gathered from the JSON files of a content
 * folder. Lookups are by name: a known name gives its sprite or clip, and an unknown one gives an
 * empty result and a log line. The first test uses a folder of its own, the second the shipped
 * content, and the last feeds text straight to AddCatalogue.
 */
#include "platform/assets/Assets.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/JsonInputs.h"
#include "support/TestRuntime.h"

namespace {

TEST(Assets, ContentFolderListsSpritesAndClipsAndMissingOnesAreLogged) {
    hrtest::TempDir dir;
    // Good and bad entries are mixed on purpose: the empty name, the number, the negative length
    // and the text length are left out, while Bg1 and Song stay.
    hrtest::WriteFile(dir.File("a.json"), R"({"sprites": ["Bg1", "", 3], "clips": {"Song": 12.5,
        "Bad": -1, "Worse": "long"}})");
    hrtest::WriteFile(dir.File("b.json"), R"({"levels": [1, 2], "sprites": ["Bg2"]})");
    hrtest::WriteFile(dir.File("c.json"), "{not json");
    hrtest::WriteFile(dir.File("notes.txt"), "ignored");
    hrtest::TestRuntime t(nlohmann::json{{"assets", {{"contentDir", dir.path()}}}});
    EXPECT_EQ(hr::Assets::GetSprite("Bg1").name, "Bg1");
    EXPECT_EQ(hr::Assets::GetSprite("Bg2").name, "Bg2");
    auto song = hr::Assets::GetClip("Song");
    ASSERT_NE(song, nullptr);
    EXPECT_DOUBLE_EQ(song->length, 12.5);
    // Bg1 and Bg2 come from different files, so the catalogues add up, and the broken c.json does
    // not stop the others.
    EXPECT_EQ(hr::Assets::Get().SpriteCount(), 2);
    EXPECT_EQ(hr::Assets::Get().ClipCount(), 1);
    EXPECT_TRUE(t.log().Contains("clip 'Bad' needs a length"));
    EXPECT_TRUE(t.log().Contains("c.json is not valid JSON"));

    EXPECT_TRUE(hr::Assets::GetSprite("Nope").empty());
    EXPECT_TRUE(t.log().Contains("Sprite 'Nope' is not in the content catalogue"));
    EXPECT_EQ(hr::Assets::GetClip("Gone"), nullptr);
    EXPECT_TRUE(t.log().Contains("Audio clip 'Gone' is not in the content catalogue"));
    const int errors = t.log().CountLevel(hr::LogLevel::Error);
    EXPECT_TRUE(hr::Assets::GetSprite("").empty());  // no picture asked for: no error
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), errors);
}

TEST(Assets, ShippedContentHasEveryNameTheScenesUse) {
    hrtest::TestRuntime t;
    EXPECT_GT(hr::Assets::Get().SpriteCount(), 0);
    EXPECT_GT(hr::Assets::Get().ClipCount(), 0);
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 0);
}

TEST(Assets, CatalogueReaderSurvivesTheJsonCorpus) {
    hr::CaptureSink log;
    // Declared after `log` so that it is destroyed first and the sink is never left pointing at a
    // dead object.
    hr::ScopedLogSink sink(&log);
    int files = 0;
    for (const hrtest::CorpusFile& f : hrtest::JsonInputs()) {
        const std::string& name = f.name;
        log.Clear();
        // A new catalogue for each file keeps entries of one from affecting the next.
        hr::Assets catalogue;
        const bool parsed = catalogue.AddCatalogue(f.text, name);
        if (name.starts_with("n_")) {
            EXPECT_FALSE(parsed) << name;
        } else if (name.starts_with("y_")) {
            // Valid JSON need not be a catalogue: it may be a plain array or number. Hence the
            // result is not checked here, only that no syntax error is reported.
            EXPECT_FALSE(log.Contains(name + " is not valid JSON")) << name;
        }
        ++files;
    }
    hrtest::ExpectCorpusCovered(files);
}

}  // namespace
