/*
 * Checks the start of the cloud services: a dependency check, then a fetch of the remote
 * configuration, and event logging that works once the check has passed. The manager is added to a
 * runtime object, and the tests then run simulated seconds and read its static state. That state
 * has two stages: isReady turns true after the check, while the table of remote values stays
 * absent until the fetch has ended. Remote switches count as on unless the table holds a readable
 * false, so a slow or failed fetch does not turn interstitials off.
 */
#include "analytics/CloudServicesManager.h"

#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "platform/sdk/sandbox/SandboxCloudServices.h"
#include "support/JsonInputs.h"
#include "support/JsonLines.h"
#include "support/TestRuntime.h"

namespace {

using nlohmann::json;

// Puts the settings where the sandbox looks for them, under sandbox.cloud, so that a test can list
// just the ones it changes.
json Cloud(json cloud) {
    return json{{"sandbox", {{"cloud", std::move(cloud)}}}};
}

// Places the manager as the first scene would and lets the check and the fetch finish.
void StartCloud(hrtest::TestRuntime& t, double seconds = 2) {
    // The default of 2 s outlasts the check and the 0.5 s fetch that several tests set. A test
    // with a slower fetch has to pass more time or step through it itself.
    t.rt().CreateObject("CloudServices").AddComponent<CloudServicesManager>();
    t.RunSeconds(seconds);
}

std::string EventsFile(const hrtest::TestRuntime& t) {
    return t.data().File(hr::SandboxCloudServices::kEventsFile);
}

// A switch is turned off by a stored false in any case, or by "0". Text that is neither true nor
// false, such as "maybe" or an empty one, leaves it on and costs one error line. An absent key
// leaves it on without a line.
TEST(CloudServicesManager, RemoteSwitchReadsOnlyAStoredFalseAsOff) {
    struct Case {
        const char* what;
        json remoteConfig;
        bool on;
        int errorLines;
    };
    const std::vector<Case> cases = {
        {"key absent", json::object(), true, 0},
        {"true", {{"main_menu_inter_enabled", "true"}}, true, 0},
        {"TRUE in capitals", {{"main_menu_inter_enabled", "TRUE"}}, true, 0},
        {"1", {{"main_menu_inter_enabled", "1"}}, true, 0},
        {"false", {{"main_menu_inter_enabled", "false"}}, false, 0},
        {"False", {{"main_menu_inter_enabled", "False"}}, false, 0},
        {"0", {{"main_menu_inter_enabled", "0"}}, false, 0},
        {"a JSON false is delivered as its text", {{"main_menu_inter_enabled", false}}, false, 0},
        {"neither true nor false", {{"main_menu_inter_enabled", "maybe"}}, true, 1},
        {"empty text", {{"main_menu_inter_enabled", ""}}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hrtest::TestRuntime t(Cloud({{"remoteConfig", c.remoteConfig}, {"fetchSeconds", 0.5}}));
        StartCloud(t);
        ASSERT_TRUE(CloudServicesManager::remoteConfigData().has_value());
        EXPECT_EQ(CloudServicesManager::IsRemoteSwitchOn(kMainMenuInterEnabled), c.on);
        // Asked again (every loading screen asks): still at most one line.
        EXPECT_EQ(CloudServicesManager::IsRemoteSwitchOn(kMainMenuInterEnabled), c.on);
        // Counts the errors of the whole run, start-up included, and comes after two queries, so a
        // message repeated on the second one would give 2 and fail.
        EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), c.errorLines);
    }
}

// The fetch takes 3 s. At 2 s the check has passed but there is no table, so a switch stored as
// false still reads as on. At 3.5 s the table is there and the same switch reads as off.
TEST(CloudServicesManager, TableIsAbsentUntilTheFetchFinishesThenHoldsEveryKey) {
    hrtest::TestRuntime t(Cloud(
        {{"remoteConfig",
          {{"level_selection_inter_enabled", "false"}, {"player_selection_inter_enabled", "true"}}},
         {"fetchSeconds", 3}}));
    t.rt().CreateObject("CloudServices").AddComponent<CloudServicesManager>();
    t.RunSeconds(2);
    EXPECT_TRUE(CloudServicesManager::isReady());
    EXPECT_FALSE(CloudServicesManager::remoteConfigData().has_value());
    // A screen that loads now shows its interstitial.
    EXPECT_TRUE(CloudServicesManager::IsRemoteSwitchOn(kLevelSelectionInterEnabled));
    t.RunSeconds(1.5);
    ASSERT_TRUE(CloudServicesManager::remoteConfigData().has_value());
    EXPECT_EQ(CloudServicesManager::remoteConfigData()->size(), 2u);
    EXPECT_FALSE(CloudServicesManager::IsRemoteSwitchOn(kLevelSelectionInterEnabled));
    EXPECT_TRUE(CloudServicesManager::IsRemoteSwitchOn(kPlayerSelectionInterEnabled));
    EXPECT_TRUE(t.log().Contains("Key: level_selection_inter_enabled | Value: false"));
    EXPECT_TRUE(t.log().Contains("Cloud services initialized"));
}

// An empty table means the fetch ended without values, an absent one that it has not ended. The
// stored false was not delivered, so the switch stays on.
TEST(CloudServicesManager, FailedFetchPublishesAnEmptyTable) {
    hrtest::TestRuntime t(Cloud({{"remoteConfig", {{"main_menu_inter_enabled", "false"}}},
                                 {"fetchOutcome", "faulted"},
                                 {"fetchSeconds", 0.5}}));
    StartCloud(t);
    ASSERT_TRUE(CloudServicesManager::remoteConfigData().has_value());
    EXPECT_TRUE(CloudServicesManager::remoteConfigData()->empty());
    EXPECT_TRUE(CloudServicesManager::IsRemoteSwitchOn(kMainMenuInterEnabled));
}

// When the check fails there is no fetch result, no initialized event and no event logging, but
// switches still answer on. A status the sandbox does not know is reported as UnavailableOther.
TEST(CloudServicesManager, UnavailableDependenciesLeaveEverythingOff) {
    struct Case {
        const char* status;
        const char* named;
    };
    for (const Case& c : {Case{"UnavailableMissing", "UnavailableMissing"},
                          Case{"no such status", "UnavailableOther"}}) {
        SCOPED_TRACE(c.status);
        hrtest::TestRuntime t(Cloud({{"dependencies", c.status},
                                     {"remoteConfig", {{"main_menu_inter_enabled", "false"}}}}));
        int initialized = 0;
        // Subscribed before the manager exists, so an event raised at any point of the start would
        // be counted.
        CloudServicesManager::OnInitializedEvent().Subscribe([&] { ++initialized; });
        StartCloud(t, 3);
        EXPECT_FALSE(CloudServicesManager::isReady());
        EXPECT_FALSE(CloudServicesManager::remoteConfigData().has_value());
        EXPECT_TRUE(CloudServicesManager::IsRemoteSwitchOn(kMainMenuInterEnabled));
        EXPECT_EQ(initialized, 0);
        EXPECT_TRUE(t.log().Contains(
            std::string("Could not resolve all cloud services dependencies: ") + c.named));
        CloudServicesManager::LogEvent("level_start", "level", "3");
        EXPECT_TRUE(hrtest::ReadJsonLines(EventsFile(t)).empty());
    }
}

TEST(CloudServicesManager, LogEventIsDroppedBeforeTheCheckAndSentAfter) {
    hrtest::TestRuntime t;
    int initialized = 0;
    CloudServicesManager::OnInitializedEvent().Subscribe([&] { ++initialized; });
    t.rt().CreateObject("CloudServices").AddComponent<CloudServicesManager>();
    // No frame has run yet, so the check cannot have finished. These calls must be dropped for
    // good, not held back and sent later.
    CloudServicesManager::LogEvent("too_early");
    CloudServicesManager::LogEvent("too_early", "p", "v");
    t.RunSeconds(0.5);
    ASSERT_TRUE(CloudServicesManager::isReady());
    EXPECT_EQ(initialized, 1);
    CloudServicesManager::LogEvent("menu_open");
    CloudServicesManager::LogEvent("level_start", "level", "3");
    // Leaves time for a queued early event to turn up as well, so that the count of two lines
    // means something.
    t.RunSeconds(2);
    const auto lines = hrtest::ReadJsonLines(EventsFile(t));
    ASSERT_EQ(lines.size(), 2u);  // nothing of the early calls was queued
    EXPECT_EQ(lines[0].dump(), R"({"name":"menu_open","parameters":{}})");
    EXPECT_EQ(lines[1].dump(), R"({"name":"level_start","parameters":{"level":"3"}})");
}

// The manager must outlive the screen it was created on. One log line for the key after the change
// of screen shows that the values were not fetched a second time.
TEST(CloudServicesManager, SurvivesScreenChangesAndFetchesOncePerLaunch) {
    hrtest::TestRuntime t(Cloud({{"remoteConfig", {{"main_menu_inter_enabled", "true"}}}}));
    t.rt().RegisterScene("Next", [](hr::Scene&) {});
    StartCloud(t);
    t.rt().LoadScene("Next");
    t.RunSeconds(3);
    EXPECT_NE(t.rt().FindObjectOfType<CloudServicesManager>(), nullptr);
    EXPECT_EQ(t.log().Count("Key: main_menu_inter_enabled"), 1);
}

// Whatever JSON the remote configuration setting holds, the flow goes on.
TEST(CloudServicesManager, AnyRemoteConfigShapeFromTheParsingCorpus) {
    // By the corpus's naming, y_ files must parse and n_ files must not. The rest are left to the
    // parser, so they are tried just when TryParseJson accepts them.
    int tried = 0;
    for (const hrtest::CorpusFile& f : hrtest::JsonInputs()) {
        const std::string& name = f.name;
        // What a settings file can hold: the reader of settings refuses what this refuses.
        const std::optional<json> value = hr::TryParseJson(f.text);
        if (name.starts_with("y_")) {
            EXPECT_TRUE(value) << name;
        }
        if (name.starts_with("n_") || !value) continue;
        SCOPED_TRACE(name);
        // A fetch time of 0 and a run of 0.2 s keep a loop over this many inputs short.
        hrtest::TestRuntime t(Cloud({{"remoteConfig", *value}, {"fetchSeconds", 0}}));
        StartCloud(t, 0.2);
        ASSERT_TRUE(CloudServicesManager::remoteConfigData().has_value());
        // The answer does not matter, as it depends on the input; the query just has to get
        // through whatever the table holds.
        CloudServicesManager::IsRemoteSwitchOn(kMainMenuInterEnabled);
        // At most one line for the whole value, or one for each remote value it holds.
        const int lines = value->is_object() ? std::max(1, static_cast<int>(value->size())) : 1;
        EXPECT_LE(t.log().CountLevel(hr::LogLevel::Error), lines);
        ++tried;
    }
    // Without this count, a corpus that yields no usable files would let the loop pass with
    // nothing tried.
    hrtest::ExpectCorpusCovered(tried, 90);
}

}  // namespace
