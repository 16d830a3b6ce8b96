// A folder that still holds the earlier file store (STORE/PLATFORM/ID.json): its
// configurations are imported at the first start, once, and the files stay; the temporary
// files that killed writers left behind are removed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "adserver/ConfigStore.h"
#include "support/TestRuntime.h"

namespace {

namespace fs = std::filesystem;

bool HasNote(const std::vector<std::string>& notes, const std::string& part) {
    return std::any_of(notes.begin(), notes.end(),
                       [&](const std::string& n) { return n.find(part) != std::string::npos; });
}

TEST(StoreFiles, EarlierFilesAreImportedOnceAndKept) {
    hrtest::TempDir root;
    const std::string dir = root.File("store");
    fs::create_directories(dir + "/Google");
    fs::create_directories(dir + "/Apple");
    const std::string a = R"({"platform": "Google", "bundleIdentifier": "com.example.a",
                              "appOpenAd": "Admob", "unknown": 1})";
    hrtest::WriteFile(dir + "/Google/com.example.a.json", a);
    hrtest::WriteFile(dir + "/Apple/com.example.b.json",
                      R"({"bundleIdentifier": "com.example.b", "platform": "Apple"})");
    hrtest::WriteFile(dir + "/Google/com.example.broken.json", R"({"bundleIdentifier": )");
    hrtest::WriteFile(dir + "/Google/com.example.other.json",
                      R"({"bundleIdentifier": "com.example.x", "platform": "Google"})");
    hrtest::WriteFile(dir + "/Google/notes.txt", "not a configuration");

    std::vector<std::string> notes;
    std::string error;
    {
        const std::unique_ptr<hr::adserver::ConfigStore> s =
            hr::adserver::OpenConfigStore(dir, &notes, &error);
        ASSERT_TRUE(s) << error;
        EXPECT_TRUE(HasNote(notes, "imported 2 configuration(s)"));
        EXPECT_TRUE(HasNote(notes, "com.example.broken.json is not a valid upload"));
        EXPECT_TRUE(HasNote(notes, "com.example.other.json names another application"));

        const hr::adserver::CurrentConfig imported = s->Current("Google", "com.example.a");
        ASSERT_EQ(imported.status, hr::adserver::CurrentConfig::Status::Found) << imported.error;
        // Checked and normalised like an upload: known fields only, in the game's order.
        EXPECT_EQ(
            nlohmann::ordered_json::parse(imported.content).dump(),
            R"({"bundleIdentifier":"com.example.a","platform":"Google","appOpenAd":"Admob"})");
        EXPECT_EQ(imported.version.number, 1);
        EXPECT_EQ(imported.version.client, "file import");
        EXPECT_EQ(s->Current("Apple", "com.example.b").status,
                  hr::adserver::CurrentConfig::Status::Found);
        EXPECT_EQ(s->Current("Google", "com.example.x").status,
                  hr::adserver::CurrentConfig::Status::Missing);
        ASSERT_EQ(s->Push("Google", "com.example.a", "{}", {"", "127.0.0.1"}).status,
                  hr::adserver::StoreWrite::Status::Created);
    }
    EXPECT_EQ(hrtest::ReadFile(dir + "/Google/com.example.a.json"), a);

    // A file changed after the import is not imported again.
    hrtest::WriteFile(dir + "/Google/com.example.a.json",
                      R"({"bundleIdentifier": "com.example.a", "platform": "Google"})");
    notes.clear();
    const std::unique_ptr<hr::adserver::ConfigStore> again =
        hr::adserver::OpenConfigStore(dir, &notes, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_TRUE(notes.empty()) << notes.front();
    EXPECT_EQ(again->Current("Google", "com.example.a").content, "{}");
    EXPECT_EQ(again->Versions("Google", "com.example.a").versions.size(), 2u);
}

// Leftovers of writers that were killed go at every start; one whose writer still runs (an
// earlier server on the same folder) stays, and so does anything else.
TEST(StoreFiles, TemporaryFilesOfKilledWritersAreRemoved) {
    hrtest::TempDir root;
    const std::string dir = root.File("store");
    fs::create_directories(dir + "/Apple");
    struct File {
        std::string name;
        bool removed;
    };
    const std::string self = std::to_string(::getpid());
    // Process ids above any the kernel gives out, and one too long to be a process id.
    const std::vector<File> files = {
        {"com.example.a.json.tmp-999999999-0", true},
        {"com.example.a.json.tmp-999999998-12", true},
        {"com.example.a.json.tmp-" + self + "-3", false},
        {"com.example.a.json.tmp-x-3", false},
        {"com.example.a.json.tmp-99999999999999999999-3", false},
        {"com.example.a.json.tmp-", false},
        {"com.example.a.json.bak", false},
    };
    for (const File& f : files)
        hrtest::WriteFile(dir + "/Apple/" + f.name, "{");
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(hr::adserver::OpenConfigStore(dir, &notes, &error)) << error;
    for (const File& f : files) {
        EXPECT_EQ(fs::exists(dir + "/Apple/" + f.name), !f.removed) << f.name;
        const std::string note = "removed the leftover " + dir + "/Apple/" + f.name;
        EXPECT_EQ(std::count(notes.begin(), notes.end(), note), f.removed ? 1 : 0) << f.name;
    }
}

}  // namespace
