/*
 * Checks how the sandbox ad mediation decides whether a load fills, and how its errors and ads are
 * put into text. Settings go in as JSON when the test runtime is built, and the loads then go
 * through the general MediationSdk interface. A shared helper subscribes to the load events,
 * initialises the SDK and loads one ad after another on game time, collecting true for a fill and
 * false for a failure. The runtime must therefore exist before the helper is called.
 */
#include "platform/sdk/sandbox/SandboxMediationSdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "support/TestRuntime.h"

namespace {

using hr::MediationFormat;
using nlohmann::json;

// Loads `format` on the sandbox `count` times, one after another, and says which filled.
std::vector<bool> LoadOutcomes(hrtest::TestRuntime& t, MediationFormat format,
                               const std::string& adUnit, int count) {
    hr::MediationSdk& sdk = hr::MediationSdk::Get();
    std::vector<bool> filled;
    hr::MediationFormatEvents& events = sdk.Events(format);
    // Both handlers write to the local vector by reference, so each load has to finish before this
    // function returns.
    events.OnAdLoadedEvent.Subscribe(
        [&](const std::string&, const hr::MediationAdInfo&) { filled.push_back(true); });
    events.OnAdLoadFailedEvent.Subscribe(
        [&](const std::string&, const hr::MediationErrorInfo&) { filled.push_back(false); });
    sdk.InitializeSdk();
    t.RunSeconds(1.1);
    for (int i = 0; i < count; ++i) {
        if (format == MediationFormat::Interstitial) {
            sdk.LoadInterstitial(adUnit);
            // Longer than the 0.5 s load time the callers configure, so the outcome of this load
            // is in before the next begins.
            t.RunSeconds(0.6);
            // A filled interstitial is shown and closed before the next load, so each pass starts
            // without a ready ad. After a failed load there is nothing to show.
            if (sdk.IsInterstitialReady(adUnit)) {
                sdk.ShowInterstitial(adUnit);
                t.RunFrames(2);
                hr::SandboxAdScreen::Get().Close();
                t.RunFrames(2);
            }
        } else {
            // Rewarded ads are not shown here; the one caller using this format expects each load
            // to fail.
            sdk.LoadRewardedAd(adUnit);
            t.RunSeconds(0.6);
        }
    }
    return filled;
}

// Each load uses up one entry of outcomes, and once the list is empty the fill setting decides,
// which is true when absent. For fail, 7, fail the second load meets the unreadable 7 and falls
// back to fill, but the entry is still spent, so the third load fails: false, true, false.
TEST(SandboxMediationSdk, OutcomesPlayInOrderThenFillDecides) {
    struct Case {
        const char* what;
        json settings;
        std::vector<bool> filled;
    };
    const std::vector<Case> cases = {
        {"fill by default", json::object(), {true, true, true}},
        {"no fill", {{"fill", false}}, {false, false, false}},
        {"two failures then fill", {{"outcomes", {"fail", "fail"}}}, {false, false, true}},
        {"a bad entry leaves it to fill",
         {{"outcomes", {"fail", 7, "fail"}}},
         {false, true, false}},
        {"fill after no fill", {{"outcomes", {"fill"}}, {"fill", false}}, {true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json format = c.settings;
        format["loadSeconds"] = 0.5;
        // A new runtime for each case makes the outcomes list start from its first entry.
        hrtest::TestRuntime t(json{{"sandbox", {{"mediation", {{"interstitial", format}}}}}});
        EXPECT_EQ(LoadOutcomes(t, MediationFormat::Interstitial, "0123456789abcdef", 3), c.filled);
    }
}

TEST(SandboxMediationSdk, PlaceholderAdUnitsNeverFill) {
    for (const char* unit : {"ENTER_APP_OPEN_AD_UNIT_ID_HERE", "ENTER_MREC_AD_UNIT_ID_HERE", ""}) {
        SCOPED_TRACE(unit);
        EXPECT_TRUE(hr::SandboxMediationSdk::IsPlaceholderAdUnit(unit));
        // Fill is switched on explicitly, so a failed load can only come from the ad unit.
        hrtest::TestRuntime t(json{
            {"sandbox", {{"mediation", {{"rewarded", {{"fill", true}, {"loadSeconds", 0.5}}}}}}}});
        EXPECT_EQ(LoadOutcomes(t, MediationFormat::Rewarded, unit, 2),
                  (std::vector<bool>{false, false}));
    }
    EXPECT_FALSE(hr::SandboxMediationSdk::IsPlaceholderAdUnit("0123456789abcdef"));
}

TEST(SandboxMediationSdk, ErrorCodeNames) {
    EXPECT_EQ(hr::MediationErrorCodeName(hr::MediationErrorCode::NoFill), "NoFill");
    EXPECT_EQ(hr::MediationErrorCodeName(hr::MediationErrorCode::FullscreenAdNotReady),
              "FullscreenAdNotReady");
    // A value without a name of its own still yields text that keeps the number.
    EXPECT_EQ(hr::MediationErrorCodeName(static_cast<hr::MediationErrorCode>(31337)),
              "UnknownError(31337)");
    // The labels are C strings, so they are compared by content and not by address.
    EXPECT_STREQ(hr::MediationFormatLabel(MediationFormat::AppOpen), "APPOPEN");
    EXPECT_STREQ(hr::MediationFormatLabel(MediationFormat::Interstitial), "INTER");
}

TEST(SandboxMediationSdk, AdInfoDescriptionCarriesNoAdUnit) {
    // The first field is the ad unit; the expected text below has the other four and leaves it
    // out.
    hr::MediationAdInfo info{"0123456789abcdef", "INTER", "SandboxExchange", "level_end", 0.0025};
    EXPECT_EQ(info.ToString(),
              "[format: INTER, network: SandboxExchange, placement: level_end, revenue: 0.0025 "
              "USD]");
}

}  // namespace
