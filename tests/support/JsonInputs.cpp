/*
 * Supplies JSON texts to the tests of JSON readers, from a built-in table of hostile inputs and
 * from the files of a corpus directory. JsonInputs joins the two, table first. A test runs through
 * them, counts them and finally calls ExpectCorpusCovered, which decides what a missing corpus
 * means for the result. Listing and final check both take the directory from CorpusDir, so they
 * agree on where the corpus should be.
 */
#include "support/JsonInputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "support/TestRuntime.h"

namespace hrtest {

namespace {

/// Where the public corpus is: "" when the build was given no HR_TESTDATA_DIR.
std::string CorpusDir() {
    // An empty setting must stay empty: with the suffix added it would become a path from the file
    // system's root.
    const std::string testData = HR_TESTDATA_DIR;
    return testData.empty() ? "" : testData + "/JSONTestSuite/test_parsing";
}

// Nested(2, "[", "]", "0") gives "[[0]]". `levels` must not be negative, because the reserve below
// multiplies it as an unsigned size.
std::string Nested(int levels, const std::string& open, const std::string& close,
                   const std::string& inner = "") {
    std::string text;
    text.reserve((open.size() + close.size()) * levels + inner.size());
    for (int i = 0; i < levels; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

std::vector<CorpusFile> MakeHostileJson() {
    using namespace std::string_literals;
    // The texts are std::string because some contain NUL bytes: the s suffix keeps what follows a
    // NUL, which a plain literal would lose. "\x31" spells the digit 1 as an escape, since a bare
    // 1 would be read as part of the "\x9b" before it. In the 512-level row the object is one
    // level and the arrays are the other 511.
    const std::vector<std::pair<std::string, std::string>> table = {
        // Truncations: a file cut short by a full disk or a dropped connection.
        {"n_cut_in_object", R"({"coins": 12, "playersData": [{"name": "A")"},
        {"n_cut_in_string", R"({"bundleIdentifier": "com.exa)"},
        {"n_cut_in_literal", R"({"enabled": tru)"},
        {"n_cut_in_number", R"({"coins": 1e)"},
        {"n_cut_in_escape", R"(["\u00)"},
        {"n_cut_after_key", R"({"coins")"},
        {"n_empty", ""},
        {"n_only_spaces", " \n\t "},
        // Wrong types where the readers expect others.
        {"y_top_level_string", R"("GameData")"},
        {"y_top_level_null", "null"},
        {"y_top_level_array_of_records", R"([{"coins": 5}])"},
        {"i_members_of_wrong_types",
         R"({"coins": "many", "playersData": {"name": 3}, "gameSettings": [], "scenes": {},
             "ids": 4, "bundleIdentifier": 7, "platform": [], "TovrinAds": "x", "sprites": 2,
             "trucks": {}, "levels": null, "prizes": "none"})"},
        // Numbers no field can hold.
        {"i_huge_integers",
         R"({"coins": 99999999999999999999, "currentLevel": -99999999999999999999})"},
        {"i_huge_exponent", R"({"coins": 1e400, "masterVolume": -1e400})"},
        {"i_tiny_exponent", R"({"coins": 1e-400})"},
        {"i_many_digits", "[" + std::string(10000, '7') + "]"},
        // Bytes that are not UTF-8.
        {"n_bad_utf8_byte", "[\"\xff\xfe\"]"},
        {"n_bad_utf8_in_key", "{\"\x9b\x31m\": 1}"},
        {"n_overlong_utf8", "[\"\xc0\xaf\"]"},
        {"n_utf8_surrogate", "[\"\xed\xa0\x80\"]"},
        {"n_cut_utf8_sequence", "[\"\xe2\x82\"]"},
        {"n_utf8_outside_string", "[1\x9b]"},
        {"i_escaped_lone_surrogate", R"(["\ud800"])"},
        {"y_terminal_escape_in_string", R"(["\u001b[2J\u009b31m"])"},
        // NUL bytes, which the parser would otherwise take for the end of the text.
        {"n_nul_after_value", "{\"coins\": 5}\0{\"coins\": 9}"s},
        {"n_nul_in_string", "[\"a\0b\"]"s},
        {"n_nul_alone", "\0"s},
        {"n_nul_before_value", "\0[1]"s},
        // Deep nesting: at the limit, just beyond it, and far beyond it.
        {"y_nested_512_levels", "{\"a\":" + Nested(511, "[", "]") + "}"},
        {"i_nested_513_levels", Nested(513, "[", "]")},
        {"i_nested_arrays_100000", Nested(100000, "[", "]")},
        {"i_nested_objects_100000", Nested(100000, "{\"a\":", "}", "0")},
        {"i_nested_in_a_member", "{\"coins\":" + Nested(100000, "[", "]") + ",\"k\":0}"},
        {"n_nested_unclosed_100000", std::string(100000, '[')},
    };
    std::vector<CorpusFile> files;
    for (const auto& [name, text] : table)
        files.push_back({name, "", text});
    return files;
}

}  // namespace

const std::vector<CorpusFile>& HostileJson() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. Rebuilding would be costly: the nested objects alone take 100000 * 6 + 1 =
    // 600001 bytes.
    static const std::vector<CorpusFile> files = MakeHostileJson();
    return files;
}

std::vector<CorpusFile> ParsingCorpus() {
    std::vector<CorpusFile> files;
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(CorpusDir(), ec))
        files.push_back({e.path().filename().string(), e.path().string(), ReadFile(e.path())});
    // Directory order is unspecified, so sorting keeps the order of inputs the same from run to
    // run.
    std::sort(files.begin(), files.end(),
              [](const CorpusFile& a, const CorpusFile& b) { return a.name < b.name; });
    return files;
}

std::vector<CorpusFile> JsonInputs() {
    // A copy, because the shared table must stay intact for later callers. The corpus files come
    // from a temporary list and can be moved.
    std::vector<CorpusFile> files = HostileJson();
    for (CorpusFile& f : ParsingCorpus())
        files.push_back(std::move(f));
    return files;
}

void ExpectCorpusCovered(int tried, int atLeast) {
    const std::string dir = CorpusDir();
    if (!dir.empty() && std::filesystem::is_directory(dir)) {
        // The bound is exclusive: with the default of 300, 300 inputs fail and 301 pass.
        EXPECT_GT(tried, atLeast);
        return;
    }
    const std::string line = (dir.empty() ? std::string("no JSON parsing corpus was given")
                                          : "the JSON parsing corpus is not at " + dir) +
                             " (HR_TESTDATA_DIR); only the project's own inputs ran";
    // Only the presence of the variable counts, so even "0" turns the skip into a failure.
    // GTEST_SKIP returns from this function alone, which is why the call belongs at the end of a
    // test.
    if (std::getenv("HR_REQUIRE_TESTDATA"))
        ADD_FAILURE() << line;
    else
        GTEST_SKIP() << line;
}

}  // namespace hrtest
