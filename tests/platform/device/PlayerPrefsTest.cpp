// The preference store: prefs.json in the data directory, read on first use, written whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/device/PlayerPrefs.h"
#include "support/JsonInputs.h"
#include "support/TestRuntime.h"

namespace {

using hr::PlayerPrefs;

TEST(PlayerPrefs, RoundTripAcrossLaunches) {
    hrtest::TestRuntime t;
    PlayerPrefs::SetInt("CONSENT_GIVEN", 1);
    PlayerPrefs::SetFloat("volume", 0.25);
    PlayerPrefs::SetString("name", "Zoë \"the\" driver");
    PlayerPrefs::SetString("gone", "x");
    PlayerPrefs::DeleteKey("gone");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("unsaved", 1);
    t.Boot();
    EXPECT_EQ(PlayerPrefs::GetInt("CONSENT_GIVEN"), 1);
    EXPECT_DOUBLE_EQ(PlayerPrefs::GetFloat("volume"), 0.25);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Zoë \"the\" driver");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved")) << "only Save writes the file";
    // A lookup of another type gives the fallback.
    EXPECT_EQ(PlayerPrefs::GetInt("name", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetString("volume", "f"), "f");
    EXPECT_EQ(PlayerPrefs::GetInt("volume", 3), 3);
    EXPECT_DOUBLE_EQ(PlayerPrefs::GetFloat("CONSENT_GIVEN"), 1.0);
    EXPECT_TRUE(nlohmann::json::parse(hrtest::ReadFile(t.data().File("prefs.json"))).is_object());
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 0);
}

// A text that is not UTF-8 must not make Save throw; the file stays valid JSON.
TEST(PlayerPrefs, SaveSurvivesTextThatIsNotUtf8) {
    hrtest::TestRuntime t;
    PlayerPrefs::SetString("bad", std::string("a\xff\xfe", 3));
    PlayerPrefs::SetInt("good", 5);
    bool saved = false;
    EXPECT_NO_THROW(saved = PlayerPrefs::Save());
    EXPECT_TRUE(saved);
    t.Boot();
    EXPECT_EQ(PlayerPrefs::GetInt("good"), 5);
    EXPECT_TRUE(PlayerPrefs::HasKey("bad"));
}

TEST(PlayerPrefs, UnwritableDataDirectoryIsAnErrorLine) {
    hrtest::TempDir dir;
    hrtest::WriteFile(dir.File("file"), "not a directory");
    hr::CaptureSink log;
    hr::ScopedLogSink sink(&log);
    hr::RuntimeOptions o;
    o.dataDir = dir.File("file");
    hr::Runtime rt(std::move(o));
    PlayerPrefs::SetInt("k", 1);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(log.Contains("Preferences could not be saved to " + dir.File("file/prefs.json")));
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1) << "what the player set is kept in memory";
}

// An unreadable file is logged, kept aside as it was, and the game starts with no
// preferences; the next Save writes a fresh file.
class CorruptPrefs : public ::testing::TestWithParam<const char*> {};

TEST_P(CorruptPrefs, SetAsideAndStartEmpty) {
    hrtest::TestRuntime t;
    const std::string path = t.data().File("prefs.json");
    hrtest::WriteFile(path, GetParam());
    t.Boot();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 1);
    EXPECT_TRUE(t.log().Contains("Preference file " + path + " is unreadable"));
    EXPECT_TRUE(t.log().Contains("kept as " + path + ".corrupt-1"));
    EXPECT_EQ(hrtest::ReadFile(path + ".corrupt-1"), GetParam());
    EXPECT_FALSE(std::filesystem::exists(path));
    PlayerPrefs::SetInt("a", 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    // A second bad file goes beside the first.
    hrtest::WriteFile(path, GetParam());
    t.Boot();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(hrtest::ReadFile(path + ".corrupt-2"), GetParam());
    EXPECT_EQ(hrtest::ReadFile(path + ".corrupt-1"), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptPrefs,
                         ::testing::Values("{\"a\": 1", "[{\"a\": 1}]", "\"a\"", "",
                                           "{\"a\": 1} {}", "\xef\xbb\xbf{\"a\":\xff}"));

// Every file of the JSON test suite as prefs.json: never a crash; an object is read as it
// is, anything else is set aside.
TEST(PlayerPrefs, JsonTestSuiteAsPrefsFile) {
    int files = 0;
    for (const hrtest::CorpusFile& f : hrtest::JsonInputs()) {
        const std::string& name = f.name;
        const std::string& text = f.text;
        hrtest::TestRuntime t;
        const std::string path = t.data().File("prefs.json");
        hrtest::WriteFile(path, text);
        t.Boot();
        PlayerPrefs::Store();
        ++files;
        const bool accepted = t.log().Entries().empty();
        EXPECT_EQ(std::filesystem::exists(path), accepted) << name;
        EXPECT_EQ(std::filesystem::exists(path + ".corrupt-1"), !accepted) << name;
        if (name.starts_with("n_")) {
            EXPECT_FALSE(accepted) << name;
        }
        if (name.starts_with("y_")) {
            const size_t first = text.find_first_not_of(" \t\r\n");
            EXPECT_EQ(accepted, first != std::string::npos && text[first] == '{') << name;
        }
        if (accepted) {
            EXPECT_TRUE(PlayerPrefs::Save()) << name;
        }
    }
    hrtest::ExpectCorpusCovered(files);
}

}  // namespace
