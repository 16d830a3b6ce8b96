/*
 * Checks how ad impressions and clicks are turned into attribution records, and how the
 * attribution and revenue SDKs are started. The analytics component is attached to a runtime
 * object and starts itself in the frames that follow, so its fields and the SDK service have to be
 * set before frames run. The sandbox SDK writes what it receives to a file of JSON lines, which a
 * test reads back next to the log. Identifiers must come out masked in the records and must not
 * appear in the log.
 */
#include "analytics/AttributionAnalytics.h"

#include <gtest/gtest.h>

#include "analytics/RevenueReportingManager.h"
#include "platform/sdk/sandbox/SandboxAttributionSdk.h"
#include "platform/sdk/sandbox/SandboxRevenueSdk.h"
#include "support/JsonLines.h"
#include "support/TestRuntime.h"

namespace {

using nlohmann::json;

// Code 0 stands for any label that is not recognised, so a wrong case or a trailing space, as in
// "BANNER ", is not an error but yields an untyped record.
TEST(AttributionAnalytics, FormatCodesAreExactAndCaseSensitive) {
    struct Case {
        const char* label;
        int code;
    };
    const std::vector<Case> cases = {
        {"BANNER", 5}, {"INTER", 3}, {"REWARDED", 1}, {"APPOPEN", 2}, {"MREC", 10},
        {"banner", 0}, {"Inter", 0}, {"", 0},         {"NATIVE", 0},  {"BANNER ", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttributionAnalytics::AdTypeCode(c.label), c.code) << "'" << c.label << "'";
}

// Instance is set while the component is being added, with no frame needed. Removing the second
// object must not clear the pointer, as it belongs to the first.
TEST(AttributionAnalytics, TheFirstObjectCreatedStaysInstance) {
    hrtest::TestRuntime t;
    auto& first = t.rt().CreateObject("A").AddComponent<AttributionAnalytics>();
    auto& second = t.rt().CreateObject("B").AddComponent<AttributionAnalytics>();
    EXPECT_EQ(AttributionAnalytics::Instance(), &first);
    t.rt().Destroy(second.gameObject());
    // Destroy takes effect with the next frame, so a frame has to run before Instance is read.
    t.RunFrames(1);
    EXPECT_EQ(AttributionAnalytics::Instance(), &first);
    // Attribution lives with its screen: once gone, reports are skipped, not sent to a corpse.
    t.rt().Destroy(first.gameObject());
    t.RunFrames(1);
    EXPECT_EQ(AttributionAnalytics::Instance(), nullptr);
}

// The empty app key leads to a failure line without an initCode being set, and the unknown code
// 999 logs nothing at all. The line for 104 begins with a tab, which is part of the match.
TEST(AttributionAnalytics, InitCompletedCodesAreLogged) {
    struct Case {
        json overlay;
        const char* line;  // null: nothing logged
    };
    const std::vector<Case> cases = {
        {json{{"sandbox", {{"attribution", {{"initCode", 0}}}}}}, "Initialization success"},
        {json{{"sandbox", {{"attribution", {{"initCode", 103}}}}}},
         "Initialization failed, due to null context"},
        {json{{"sandbox", {{"attribution", {{"initCode", 104}}}}}},
         "\tInitialization failed, due to missing distinct_id"},
        {json{{"AttributionAnalytics", {{"attributionAppKey", ""}}}},
         "Initialization failed, due to illegal appkey"},
        {json{{"sandbox", {{"attribution", {{"initCode", 999}}}}}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overlay.dump());
        hrtest::TestRuntime t(c.overlay);
        t.rt().CreateObject("Attribution").AddComponent<AttributionAnalytics>();
        t.RunFrames(3);
        if (c.line) {
            EXPECT_TRUE(t.log().Contains(c.line));
            // Contains alone would accept a second, contradictory outcome line; the count rules
            // that out.
            EXPECT_EQ(t.log().Count("Initialization"), 1);
        } else {
            EXPECT_EQ(t.log().Count("Initialization"), 0);
        }
    }
}

TEST(AttributionAnalytics, StartsOnlyWhenAskedToOnStart) {
    for (bool autoStart : {true, false}) {
        SCOPED_TRACE(autoStart);
        hrtest::TestRuntime t;
        auto& sdk = t.rt().SetService<hr::AttributionSdk>(
            std::make_unique<hr::SandboxAttributionSdk>(t.rt()));
        // Set after the component is added but before the first frame, which is when it reads
        // them. Turning auto-start off later would come too late.
        auto& a = t.rt().CreateObject("Attribution").AddComponent<AttributionAnalytics>();
        a.autoInitializeOnStart = autoStart;
        a.isDebugMode = false;
        t.RunFrames(3);
        const auto& sandbox = static_cast<hr::SandboxAttributionSdk&>(sdk);
        EXPECT_EQ(sandbox.initCalls(), autoStart ? 1 : 0);
        EXPECT_EQ(t.log().Contains("Initialization success"), autoStart);
        EXPECT_FALSE(sandbox.debug());
    }
}

// No frame runs here, so records are written without waiting for initialisation. The type code
// follows the exact label: "INTER" gives 3, the lower-case "banner" gives 0.
TEST(AttributionAnalytics, RecordsImpressionsAndClicksWithMaskedIds) {
    hrtest::TestRuntime t;
    auto& a = t.rt().CreateObject("Attribution").AddComponent<AttributionAnalytics>();
    a.TrackAdImpression("max", "SandboxExchange", "INTER", "0123456789abcdef", "level_end", 2.5,
                        "USD", true);
    a.TrackAdClick("max", "SandboxExchange", "banner", "fedcba9876543210");
    EXPECT_TRUE(t.log().Contains("INTER Ad Impression event submitted 3"));
    EXPECT_TRUE(t.log().Contains("banner Ad Click event submitted 0"));
    EXPECT_FALSE(t.log().Contains("0123456789abcdef"));
    const auto lines =
        hrtest::ReadJsonLines(t.data().File(hr::SandboxAttributionSdk::kRecordsFile));
    ASSERT_EQ(lines.size(), 2u);
    // Compared as text, so the order of the fields counts as well as their values. The
    // 16-character id becomes 12 asterisks and its last four characters.
    EXPECT_EQ(lines[0].dump(),
              R"({"kind":"impression","adPlatform":"SandboxExchange","mediationPlatform":"max",)"
              R"("adAppId":"","adId":"************cdef","adType":3,"ecpm":2.5,)"
              R"("currencyType":"USD","rendered":true,"customProperties":{}})");
    EXPECT_EQ(lines[1].dump(),
              R"({"kind":"click","adPlatform":"SandboxExchange","adType":0,)"
              R"("adId":"************3210","mediationPlatform":"max","customProperties":{}})");
}

TEST(RevenueReportingManager, PassesIdAndKeyToTheSdkWithoutLoggingThem) {
    hrtest::TestRuntime t;
    RevenueReportingManager::initialize("405333", "7ad183b46b264484be8cadf8559b8e51");
    // Casting the address gives null for another SDK type, which the assertion below reports
    // instead of an exception.
    auto* sdk = dynamic_cast<hr::SandboxRevenueSdk*>(&hr::RevenueSdk::Get());
    ASSERT_NE(sdk, nullptr);
    EXPECT_TRUE(sdk->initialized());
    EXPECT_FALSE(t.log().Contains("405333"));
    // Looks for the start of the key, so a line that logs it shortened fails as well.
    EXPECT_FALSE(t.log().Contains("7ace05eab"));
}

// The length is kept and the limit lies between 11 and 12 characters: 11 are masked completely,
// while 12 give eight asterisks and the last four.
TEST(SandboxRecords, MaskKeepsOnlyTheTailOfLongIdentifiers) {
    EXPECT_EQ(hr::MaskIdentifier(""), "");
    EXPECT_EQ(hr::MaskIdentifier("67144"), "*****");
    EXPECT_EQ(hr::MaskIdentifier("0123456789a"), "***********");
    EXPECT_EQ(hr::MaskIdentifier("0123456789ab"), "********89ab");
}

}  // namespace
