// Deployment settings: shipped defaults, an overlay merged over them, typed lookups.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/core/Settings.h"
#include "support/JsonInputs.h"
#include "support/TestRuntime.h"

namespace {

using nlohmann::json;

// One row of the merge table: overlay merged over base must give want. The name also becomes the
// test's name suffix, so it has to be unique and made of letters, digits or underscores.
struct MergeCase {
    const char* name;
    json base, overlay, want;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in place of
    // three JSON documents.
    friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
};

class SettingsMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(SettingsMerge, Result) {
    // Merge changes its first argument in place and GetParam() is const, so the merge works on a
    // copy.
    json base = GetParam().base;
    hr::Settings::Merge(base, GetParam().overlay);
    EXPECT_EQ(base, GetParam().want);
}

// Where both sides hold an object under a key, the merge goes down into it; otherwise the
// overlay's value is taken whole. So {x:1, y:2} under {y:3, z:4} gives {x:1, y:3, z:4}, while
// [1,2,3] under [4] gives [4]. A null in the overlay is stored as null and does not remove the
// key.
INSTANTIATE_TEST_SUITE_P(
    Values, SettingsMerge,
    ::testing::Values(
        MergeCase{"ObjectsMergeKeyByKey", json{{"a", {{"x", 1}, {"y", 2}}}, {"b", 1}},
                  json{{"a", {{"y", 3}, {"z", 4}}}},
                  json{{"a", {{"x", 1}, {"y", 3}, {"z", 4}}}, {"b", 1}}},
        MergeCase{"DeepObjects", json{{"a", {{"b", {{"c", 1}, {"d", 2}}}}}},
                  json{{"a", {{"b", {{"d", 5}}}}}}, json{{"a", {{"b", {{"c", 1}, {"d", 5}}}}}}},
        MergeCase{"ArraysReplace", json{{"a", {1, 2, 3}}}, json{{"a", {4}}}, json{{"a", {4}}}},
        MergeCase{"ScalarReplacesObject", json{{"a", {{"x", 1}}}}, json{{"a", 7}}, json{{"a", 7}}},
        MergeCase{"ObjectReplacesScalar", json{{"a", "s"}}, json{{"a", {{"x", 1}}}},
                  json{{"a", {{"x", 1}}}}},
        MergeCase{"NullReplaces", json{{"a", 1}}, json{{"a", nullptr}}, json{{"a", nullptr}}},
        MergeCase{"NewSection", json::object(), json{{"s", {{"k", true}}}},
                  json{{"s", {{"k", true}}}}}),
    [](const auto& info) { return std::string(info.param.name); });

class SettingsFiles : public ::testing::Test {
  protected:
    // Members are built before this body runs, so dir exists when the defaults are written into
    // it.
    SettingsFiles() {
        hrtest::WriteFile(dir.File("defaults.json"),
                          R"({"app":{"identifier":"id","version":"1"},"n":{"k":2}})");
    }
    // Puts the text in overlay.json, in place of an earlier one, and loads it over the
    // constructor's defaults.
    hr::Settings Load(const std::string& overlayText) {
        hrtest::WriteFile(dir.File("overlay.json"), overlayText);
        return hr::Settings::Load(dir.File("defaults.json"), dir.File("overlay.json"));
    }
    hrtest::TempDir dir;
    hr::CaptureSink log;
    // Declared after log because it holds log's address: members are destroyed in reverse order,
    // so the sink goes first.
    hr::ScopedLogSink sink{&log};
};

TEST_F(SettingsFiles, OverlayIsLaidOver) {
    const hr::Settings s = Load(R"({"app":{"version":"2"},"extra":[1]})");
    EXPECT_EQ(s.Get<std::string>("app.identifier", ""), "id");
    EXPECT_EQ(s.Get<std::string>("app.version", ""), "2");
    EXPECT_EQ(s.At("extra"), json({1}));
    EXPECT_EQ(log.Entries().size(), 0u);
}

// A bad overlay is one error line and is left out whole; the defaults stand.
TEST_F(SettingsFiles, BadOverlayIsLeftOut) {
    // A truncated object, two valid documents that are not objects, and an empty file. The
    // truncated one already names version 2 before it breaks off, so reading "1" below shows that
    // nothing parsed before the break is kept.
    for (const char* bad : {R"({"app":{"version":"2"})", "[1,2]", "", "\"text\""}) {
        // The log is shared by all rounds; without this the second one would count two errors.
        log.Clear();
        const hr::Settings s = Load(bad);
        EXPECT_EQ(s.Get<std::string>("app.version", ""), "1") << bad;
        EXPECT_EQ(log.CountLevel(hr::LogLevel::Error), 1) << bad;
        EXPECT_TRUE(log.Contains("overlay.json")) << bad;
    }
}

TEST_F(SettingsFiles, MissingOverlayIsAnErrorLine) {
    const hr::Settings s = hr::Settings::Load(dir.File("defaults.json"), dir.File("none.json"));
    EXPECT_TRUE(log.Contains("Settings file " + dir.File("none.json") + " cannot be read"));
    // The fallback's type picks the type that is read: 0 asks for an int.
    EXPECT_EQ(s.Get("n.k", 0), 2);
}

// A value that its reader cannot take gives the default and one error line naming its key,
// however often it is read; an absent key or a null is no error.
TEST(Settings, ValueOfTheWrongTypeIsNamedOnce) {
    struct Case {
        const char* key;
        // Each row reads with its own type, which the lambda hides behind one signature. It
        // returns whether the read gave the expected value; for s.frac that is 2.5 cut to 2, not
        // the fallback 0.
        std::function<bool(const hr::Settings&)> readsDefault;
        const char* line;  // "" when no error is logged
    };
    // 1e300 and -3e9 are both outside a 32-bit int, whose lowest value is -2147483648. The twenty
    // nines exceed even an unsigned 64-bit integer, so the parser keeps them as a double, and the
    // message shows 1e+20.
    const hr::Settings s(json::parse(R"({"s": {"t": "slow", "big": 1e300, "neg": -3e9,
        "i": 7, "frac": 2.5, "huge": 99999999999999999999, "n": null, "b": 1}})"));
    const Case cases[] = {
        {"s.t", [](const hr::Settings& s) { return s.Get("s.t", 0.5) == 0.5; },
         "Setting s.t holds string, not a number; the default is used"},
        {"s.big", [](const hr::Settings& s) { return s.Get("s.big", 3) == 3; },
         "Setting s.big holds the number 1e+300, not a whole number that fits"},
        {"s.neg", [](const hr::Settings& s) { return s.Get("s.neg", 3) == 3; },
         "Setting s.neg holds the number"},
        {"s.huge", [](const hr::Settings& s) { return s.Get("s.huge", 3) == 3; },
         "Setting s.huge holds the number 1e+20"},
        {"s.b", [](const hr::Settings& s) { return !s.Get("s.b", false); },
         "Setting s.b holds the number 1, not true or false"},
        {"s.i", [](const hr::Settings& s) { return s.Get<std::string>("s.i", "x") == "x"; },
         "Setting s.i holds the number 7, not a text"},
        {"s.frac", [](const hr::Settings& s) { return s.Get("s.frac", 0) == 2; }, ""},
        {"s.n", [](const hr::Settings& s) { return s.Get("s.n", 4) == 4; }, ""},
        {"s.none", [](const hr::Settings& s) { return s.Get("s.none", 4) == 4; }, ""},
    };
    hr::CaptureSink log;
    hr::ScopedLogSink sink(&log);
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_TRUE(c.readsDefault(s)) << c.key;
        // The same read again with no Clear between: a count of 1 below means the first read
        // logged and the second stayed silent.
        EXPECT_TRUE(c.readsDefault(s)) << c.key;
        // Tests the first character, which is the terminator for "", so those rows expect no
        // error.
        EXPECT_EQ(log.CountLevel(hr::LogLevel::Error), *c.line ? 1 : 0) << c.key;
        if (*c.line) {
            EXPECT_TRUE(log.Contains(c.line)) << c.key;
        }
    }
}

// Lookups of the wrong type or of absent keys give the fallback.
TEST(Settings, TypedLookups) {
    const hr::Settings s(json{{"s", {{"i", 3}, {"d", 0.5}, {"b", true}, {"t", "x"}}}});
    EXPECT_EQ(s.Get("s.i", 0), 3);
    EXPECT_DOUBLE_EQ(s.Get("s.d", 0.0), 0.5);
    EXPECT_TRUE(s.Get("s.b", false));
    EXPECT_EQ(s.Get<std::string>("s.t", ""), "x");
    EXPECT_EQ(s.Get<std::string>("s.i", "fallback"), "fallback");
    EXPECT_EQ(s.Get("s.t", 9), 9);
    // Converting 3 to bool would give true, so false shows that numbers are not taken as truth
    // values.
    EXPECT_FALSE(s.Get("s.i", false));
    // The path goes on past s.i, which is a number and has no members to step into.
    EXPECT_EQ(s.Get("s.i.deeper", 4), 4);
    EXPECT_EQ(s.Get("none.at.all", 5), 5);
    EXPECT_EQ(s.Section("s").size(), 4u);
    // A section that is a number or absent comes back as an empty object, so a caller can go
    // through it without checking first.
    EXPECT_TRUE(s.Section("s.i").empty());
    EXPECT_TRUE(s.Section("none").is_object());
}

// Every file of the JSON test suite as an overlay: never a crash; a valid object is laid over,
// anything else is one error line and the defaults stand.
TEST(Settings, JsonTestSuiteAsOverlay) {
    hrtest::TempDir dir;
    hrtest::WriteFile(dir.File("defaults.json"), R"({"keep":{"me":1}})");
    int files = 0;
    for (const hrtest::CorpusFile& f : hrtest::JsonInputs()) {
        const std::string& name = f.name;
        hrtest::WriteFile(dir.File("overlay.json"), f.text);
        hr::CaptureSink log;
        hr::ScopedLogSink sink(&log);
        const hr::Settings s =
            hr::Settings::Load(dir.File("defaults.json"), dir.File("overlay.json"));
        ++files;
        EXPECT_EQ(s.Get("keep.me", 0), 1) << name;
        EXPECT_TRUE(s.Root().is_object()) << name;
        // A good overlay logs nothing at all, so an empty log is the sign that the file was taken.
        const bool accepted = log.Entries().empty();
        // In the suite's naming, n_ files must be refused and y_ files are valid JSON. Files with
        // neither prefix may go either way, but they still have to keep the defaults and log one
        // error if refused.
        if (name.starts_with("n_")) {
            EXPECT_FALSE(accepted) << name;
        }
        if (name.starts_with("y_")) {
            const std::string& text = f.text;
            // A valid document is laid over only if its top level is an object, which shows in its
            // first byte after JSON whitespace. The npos test comes first because it guards the
            // index.
            const bool object = text.find_first_not_of(" \t\r\n") != std::string::npos &&
                                text[text.find_first_not_of(" \t\r\n")] == '{';
            EXPECT_EQ(accepted, object) << name;
        }
        if (!accepted) {
            EXPECT_EQ(log.CountLevel(hr::LogLevel::Error), 1) << name;
        }
    }
    hrtest::ExpectCorpusCovered(files);
}

}  // namespace
