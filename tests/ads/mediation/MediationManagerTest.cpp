/*
 * Runs the mediation manager against the sandbox SDKs on simulated time and checks start-up, load
 * retries, full-screen ads, paid and clicked ads, and the banner and MREC views. A test boots a
 * runtime with a settings overlay, runs it until the formats have loaded, drives the manager and
 * then looks at the log, the ad screen, the sandbox views or the record files. Boot comes first
 * because it builds the runtime and manager that the other helpers reach. Booting again inside a
 * loop destroys the previous runtime, so references into it end there. Two parameterised suites
 * cover the retry delays and the app-open flag.
 */
#include "ads/mediation/MediationManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ads/mediation/MediationFixture.h"
#include "ads/service/TovrinAds.h"
#include "analytics/AttributionAnalytics.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/sandbox/SandboxAttributionSdk.h"
#include "platform/sdk/sandbox/SandboxCloudServices.h"
#include "platform/sdk/sandbox/SandboxMediationSdk.h"
#include "platform/sdk/sandbox/SandboxRevenueSdk.h"
#include "support/JsonLines.h"

namespace {

using hr::SandboxAdKind;
using nlohmann::json;
using TovrinStudio::MediationManager;
using TovrinStudio::TovrinAds;

// Length of one frame in seconds. Work happens on frame steps, so the timing checks allow one and
// a half or two frames of difference.
constexpr double kFrame = 1.0 / 60;

// Wraps one format's settings in the nesting that Boot merges over the quick settings.
// Format("interstitial", {{"fill", false}}) gives {"sandbox": {"mediation": {"interstitial":
// {"fill": false}}}}, which leaves the other formats as they were.
json Format(const char* format, json settings) {
    return {{"sandbox", {{"mediation", {{format, std::move(settings)}}}}}};
}

class MediationManagerTest : public hrtest::MediationFixture {};

// --- start-up -------------------------------------------------------------------------------

TEST_F(MediationManagerTest, StartsTheSdkAfterThreeSecondsAndPreparesFormatsOneSecondApart) {
    Boot();
    t->rt().CreateObject("Attribution").AddComponent<AttributionAnalytics>();
    // Before the SDK is ready, a request falls back to the ad service.
    t->RunSeconds(1);
    // At 1 s the SDK has not even been started, which happens at 3 s, so this request cannot find
    // a mediated ad.
    M().ShowInterstitial();
    EXPECT_TRUE(t->log().Contains("Interstitial Ad not ready!"));
    RunUntilFormatsLoaded();
    const double init = t->LogTime("Mediation SDK initialized");
    // The manager starts the SDK at 3 s and the sandbox takes initSeconds = 1 to get ready, hence
    // 4 s.
    EXPECT_NEAR(init, 4, 2 * kFrame);
    EXPECT_NEAR(t->LogTime("[sandbox] revenue reporter initialised"), 3, 2 * kFrame);
    // The app-open load goes out as soon as the SDK is ready, at about 4 s; the interstitial
    // follows at 5 s and the rewarded ad at 6 s. With 0.5 s per load the last one is ready at 6.5
    // s, within the 7 s that RunUntilFormatsLoaded runs.
    EXPECT_NEAR(t->LogTime("mediation APPOPEN load requested"), init, 2 * kFrame);
    EXPECT_NEAR(t->LogTime("mediation INTER load requested"), init + 1, 2 * kFrame);
    EXPECT_NEAR(t->LogTime("mediation REWARDED load requested"), init + 2, 2 * kFrame);
    EXPECT_TRUE(M().IsRewardedVideoLoaded());
    // The attribution SDK is started by its object and again once the mediation SDK is ready.
    auto& attribution = dynamic_cast<hr::SandboxAttributionSdk&>(hr::AttributionSdk::Get());
    EXPECT_EQ(attribution.initCalls(), 2);
    // No key or id reaches the log.
    for (const std::string& secret : {M().MediationSdkKey, M().InterstitialAdUnitId,
                                      M().RevenueAppKey, M().RevenueAppId, M().RevenueUserId})
        EXPECT_FALSE(t->log().Contains(secret)) << secret;
}

// Brackets the moment of the copy: switching the ads off at 2.9 s is still seen by the manager,
// while at 3.1 s it comes too late and leaves removeAds false for the rest of the run.
TEST_F(MediationManagerTest, RemoveAdsIsCopiedOnceAtThreeSeconds) {
    struct Case {
        double stopAt;  // when the ad service switches its ads off
        bool removeAds;
    };
    for (const Case& c : {Case{2.9, true}, Case{3.1, false}}) {
        SCOPED_TRACE(c.stopAt);
        Boot();
        t->RunSeconds(c.stopAt);
        TovrinAds::Instance().stopShowingAds = true;
        RunUntilFormatsLoaded();
        EXPECT_EQ(M().removeAds, c.removeAds);
        // Only rewarded ads are prepared while ads are removed.
        EXPECT_EQ(t->log().Contains("mediation INTER load requested"), !c.removeAds);
        EXPECT_EQ(t->log().Contains("mediation APPOPEN load requested"), !c.removeAds);
        EXPECT_TRUE(t->log().Contains("mediation REWARDED load requested"));

        // The flag is false as created. Setting it by hand leaves removeAds as the one thing that
        // differs between the two cases.
        M().canShowAppOpenAd = true;
        M().ShowAppOpenAdIfReady();
        t->RunFrames(2);
        EXPECT_EQ(Covering(), c.removeAds ? SandboxAdKind::None : SandboxAdKind::AppOpen);
        // CloseAd asserts that there is an ad to close, so it may run only when something covers
        // the screen.
        if (Covering() != SandboxAdKind::None) CloseAd();
        M().ShowInterstitial();
        t->RunFrames(2);
        EXPECT_EQ(Covering(), c.removeAds ? SandboxAdKind::None : SandboxAdKind::Interstitial);
        // With ads removed no interstitial was ever loaded, so a readiness check would have logged
        // this line. Its absence shows that the request is dropped before that check and does not
        // reach the fallback.
        EXPECT_FALSE(t->log().Contains("Interstitial Ad not ready!"));
        if (Covering() != SandboxAdKind::None) CloseAd();
        t->RunSeconds(1);
        // Rewarded videos stay available either way.
        M().ShowRewardedAd([] {});
        t->RunFrames(2);
        EXPECT_EQ(Covering(), SandboxAdKind::Rewarded);
    }
}

// --- retries ----------------------------------------------------------------------------------

struct BackOffCase {
    // Key of the format in the sandbox settings. It also becomes the name of the test instance, so
    // it must be unique and may hold only characters that googletest accepts in test names.
    const char* settingsKey;
    const char* failText;
    const char* loadText;
    // Pointer to the manager's retry counter for this format, so that one test body can read
    // either counter with M().*counter.
    std::int32_t MediationManager::*counter;
    // Null for rewarded ads: ShowRewardedAd takes a callback and does not fit this signature, so
    // the test calls ShowRewardedWithoutCallback instead.
    void (MediationManager::*show)();
};

// Passes an empty callback, so the manager has to cope with a rewarded ad that has nobody to pay.
void ShowRewardedWithoutCallback(MediationManager& m) {
    m.ShowRewardedAd({});
}

class BackOffTest : public hrtest::MediationFixture,
                    public ::testing::WithParamInterface<BackOffCase> {};

TEST_P(BackOffTest, DelaysDoubleUpToSixtyFourSecondsAndStartAgainAfterASuccess) {
    const BackOffCase& c = GetParam();
    // The sandbox uses up one outcome per load: loads one to seven fail, the eighth fills and the
    // ninth, made after the ad is closed, fails again. Loads past the end of the list fill, which
    // the retry at the end of the test relies on.
    json outcomes = json::array();
    for (int i = 0; i < 7; ++i)
        outcomes.push_back("fail");
    outcomes.push_back("fill");
    outcomes.push_back("fail");
    // A load time of 0 makes a failure follow its request almost at once, so the gaps measured
    // below are the retry delays alone.
    Boot(Format(c.settingsKey, {{"outcomes", outcomes}, {"loadSeconds", 0}}));
    // The retry delays add up to 190 s. The 7 s in front cover the start-up: the rewarded format,
    // the later of the two, is first asked for at 6 s, so its eighth load comes at about 196 s of
    // the 197 s run.
    t->RunSeconds(7 + 2 + 4 + 8 + 16 + 32 + 64 + 64);
    EXPECT_EQ(M().*c.counter, 0);  // the eighth load filled

    const std::vector<double> failures = Times(c.failText);
    const std::vector<double> loads = Times(c.loadText);
    ASSERT_EQ(failures.size(), 7u);
    ASSERT_EQ(loads.size(), 8u);
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    // Load i + 1 is the retry that answers failure i, so eight loads give seven gaps. The first
    // failure is followed by a load 2 s later, the sixth by one 64 s later, and the seventh shows
    // that the delay has stopped growing.
    for (size_t i = 0; i < failures.size(); ++i)
        EXPECT_NEAR(loads[i + 1] - failures[i], expected[i], 1.5 * kFrame) << "failure " << i + 1;

    // Shown and closed: the next load fails, and the series starts again at 2 s.
    if (c.show == nullptr)
        ShowRewardedWithoutCallback(M());
    else
        (M().*c.show)();
    t->RunFrames(2);
    CloseAd();
    // Closing the ad asks for the ninth load, which fails within the three frames that CloseAd
    // runs. A counter of 1 rather than 8 shows that the earlier fill reset the series.
    EXPECT_EQ(M().*c.counter, 1);
    t->RunSeconds(3);
    EXPECT_EQ(M().*c.counter, 0);  // the retry filled
    const std::vector<double> later = Times(c.loadText);
    // Eight loads from the first series, one after the close and one retry make ten, so later[9]
    // is the retry and the last failure is the one it answers.
    ASSERT_EQ(later.size(), 10u);
    EXPECT_NEAR(later[9] - Times(c.failText).back(), 2, 1.5 * kFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, BackOffTest,
    ::testing::Values(BackOffCase{"interstitial", "Interstitial failed to load with error code: ",
                                  "mediation INTER load requested",
                                  &MediationManager::interstitialRetryAttempt,
                                  &MediationManager::ShowInterstitial},
                      BackOffCase{"rewarded", "Rewarded ad failed to load with error code: ",
                                  "mediation REWARDED load requested",
                                  &MediationManager::rewardedRetryAttempt, nullptr}),
    [](const auto& info) { return std::string(info.param.settingsKey); });

TEST_F(MediationManagerTest, ErrorCodesAreLoggedByNameAndUnknownOnesByNumber) {
    struct Case {
        int code;
        const char* name;
    };
    for (const Case& c :
         {Case{204, "NoFill"}, Case{-1009, "NoNetwork"}, Case{777, "UnknownError(777)"}}) {
        SCOPED_TRACE(c.code);
        Boot(Format("interstitial", {{"fill", false}, {"errorCode", c.code}}));
        RunUntilFormatsLoaded();
        // The load asked for at 5 s fails at 5.5 s and its retry is due 2 s later, at 7.5 s. The 7
        // s run stops before that, so exactly one failure is in the log and the counter is 1.
        EXPECT_EQ(
            t->log().Count(std::string("Interstitial failed to load with error code: ") + c.name),
            1);
        EXPECT_EQ(M().interstitialRetryAttempt, 1);
        t->RunSeconds(3);
        // Three more seconds reach 10 s. The retry at 7.5 s has failed at 8 s, and the next one, 4
        // s after that, is not due until 12 s, so the counter stands at 2.
        EXPECT_EQ(M().interstitialRetryAttempt, 2);  // the retry went on
    }
}

// --- the app-open flag --------------------------------------------------------------------------

// Who shows the full-screen ad that covers the screen afterwards.
enum class Source { Nobody, Mediation, AdService };

// One row of the flag table: boot with the overlay, set the flag to `before`, run `act`, then
// compare the flag, the kind of ad on the screen and who supplied it.
struct FlagRow {
    // Used as the name of the test instance, so it must be unique among the rows and free of
    // spaces and punctuation.
    const char* what;
    json overlay;
    bool before;
    // A plain function pointer, so the lambdas in the rows may not capture anything; all they need
    // comes in through the two parameters.
    void (*act)(hrtest::MediationFixture& f, MediationManager& m);
    bool after;
    SandboxAdKind covering;
    Source source;
};

// Offers the fixture's protected helpers under public names, because the lambdas in the rows are
// not members and could not call them otherwise.
class AppOpenFlagTest : public hrtest::MediationFixture,
                        public ::testing::WithParamInterface<FlagRow> {
  public:
    void Resume() { PauseAndResume(); }
    void Finish() { FinishAd(); }
    hrtest::TestRuntime& rt() { return *t; }
};

TEST_P(AppOpenFlagTest, FollowsTheTable) {
    const FlagRow& row = GetParam();
    Boot(row.overlay);
    RunUntilFormatsLoaded();
    EXPECT_FALSE(M().canShowAppOpenAd);  // as created
    // Set only after the start-up, and directly, so that the row begins from a known value
    // whatever the manager did before.
    M().canShowAppOpenAd = row.before;
    row.act(*this, M());
    t->RunFrames(2);
    EXPECT_EQ(M().canShowAppOpenAd, row.after);
    EXPECT_EQ(Covering(), row.covering);
    const std::string& network = hr::SandboxAdScreen::Get().CoveringNetwork();
    // The mediation sandbox supplies its ads as "SandboxExchange"; an ad under another network
    // name must have come from the ad service. With nothing on the screen there is no network to
    // compare, so those rows skip the check.
    if (row.source != Source::Nobody) {
        EXPECT_EQ(network == "SandboxExchange", row.source == Source::Mediation) << network;
    }
}

// Gets from the base reference that a row receives to the suite's public helpers. The cast holds
// because FollowsTheTable, the one caller of the rows, passes its own object, which derives from
// AppOpenFlagTest; a caller with another fixture would break it.
auto& Fx(hrtest::MediationFixture& f) {
    return static_cast<AppOpenFlagTest&>(f);
}

// No load of the format fills under these overlays, which forces a request onto the ad service.
// That service can supply an interstitial but shows nothing for a rewarded request, so the two
// fallback rows expect different results.
const json kNoInterstitial = Format("interstitial", {{"fill", false}});
const json kNoRewarded = Format("rewarded", {{"fill", false}});

INSTANTIATE_TEST_SUITE_P(
    Rows, AppOpenFlagTest,
    ::testing::Values(
        // application resumed, flag false -> true, nothing shown
        FlagRow{"ResumeWhileFalse", json::object(), false, [](auto& f, auto&) { Fx(f).Resume(); },
                true, SandboxAdKind::None, Source::Nobody},
        // application resumed, flag true -> app-open shown; it is one of the manager's own
        FlagRow{"ResumeWhileTrue", json::object(), true, [](auto& f, auto&) { Fx(f).Resume(); },
                false, SandboxAdKind::AppOpen, Source::Mediation},
        // back from that app-open ad: no app-open again
        FlagRow{"ResumeAfterAppOpen", json::object(), true,
                [](auto& f, auto&) {
                    // The resume shows the app-open ad and turns the flag false. Finishing that ad
                    // counts as a return while the flag is false, which sets it to true and shows
                    // nothing.
                    Fx(f).Resume();
                    Fx(f).Finish();
                },
                true, SandboxAdKind::None, Source::Nobody},
        // ShowAppOpenAdIfReady while not suppressed -> false
        FlagRow{"ShowAppOpen", json::object(), true,
                [](auto&, auto& m) { m.ShowAppOpenAdIfReady(); }, false, SandboxAdKind::AppOpen,
                Source::Mediation},
        // mediated interstitial shown -> false
        FlagRow{"MediatedInterstitial", json::object(), true,
                [](auto&, auto& m) { m.ShowInterstitial(); }, false, SandboxAdKind::Interstitial,
                Source::Mediation},
        // mediated rewarded shown -> false
        FlagRow{"MediatedRewarded", json::object(), true,
                [](auto&, auto& m) { m.ShowRewardedAd([] {}); }, false, SandboxAdKind::Rewarded,
                Source::Mediation},
        // back from a mediated interstitial: no app-open
        FlagRow{"ResumeAfterMediatedInterstitial", json::object(), true,
                [](auto& f, auto& m) {
                    m.ShowInterstitial();
                    // The ad needs these frames to cover the screen, since Finish asserts that
                    // there is one to finish. No Resume is called: the end of the ad alone turns
                    // the flag from false back to true.
                    Fx(f).rt().RunFrames(2);
                    Fx(f).Finish();
                },
                true, SandboxAdKind::None, Source::Nobody},
        // fallback interstitial shown by the ad service -> false, as for the manager's own
        FlagRow{"FallbackInterstitial", kNoInterstitial, true,
                [](auto&, auto& m) { m.ShowInterstitial(); }, false, SandboxAdKind::Interstitial,
                Source::AdService},
        // ... so the return from it brings no app-open ad
        FlagRow{"ResumeAfterFallbackInterstitial", kNoInterstitial, true,
                [](auto& f, auto& m) {
                    m.ShowInterstitial();
                    Fx(f).rt().RunFrames(2);
                    Fx(f).Finish();
                },
                true, SandboxAdKind::None, Source::Nobody},
        // fallback rewarded request the ad service cannot fill either -> unchanged
        FlagRow{"FallbackRewarded", kNoRewarded, true,
                [](auto&, auto& m) { m.ShowRewardedAd([] {}); }, true, SandboxAdKind::None,
                Source::Nobody},
        // SkipNextAppOpenAdShowCall -> false, and the next resume shows nothing
        FlagRow{"Skip", json::object(), true, [](auto&, auto& m) { m.SkipNextAppOpenAdShowCall(); },
                false, SandboxAdKind::None, Source::Nobody},
        FlagRow{"ResumeAfterSkip", json::object(), true,
                [](auto& f, auto& m) {
                    // The skip turns the flag false, so the resume that follows uses up the skip:
                    // it sets the flag to true again but shows no ad. The resume after that one
                    // would be free to show one.
                    m.SkipNextAppOpenAdShowCall();
                    Fx(f).Resume();
                },
                true, SandboxAdKind::None, Source::Nobody},
        // the placeholder app-open unit never fills: the ad service is asked instead
        FlagRow{"PlaceholderAppOpenUnit",
                {{"MediationManager", {{"AppOpenAdUnitId", "ENTER_APP_OPEN_AD_UNIT_ID_HERE"}}}},
                true,
                [](auto&, auto& m) { m.ShowAppOpenAdIfReady(); },
                false,
                SandboxAdKind::AppOpen,
                Source::AdService}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MediationManagerTest, PlaceholderAppOpenUnitStartsANewLoadOnEveryRequest) {
    Boot({{"MediationManager", {{"AppOpenAdUnitId", "ENTER_APP_OPEN_AD_UNIT_ID_HERE"}}}});
    RunUntilFormatsLoaded();
    // The start-up has already asked for the app-open unit, so the count is taken here and the two
    // requests must raise it by exactly one and two.
    const int loads = t->log().Count("mediation APPOPEN load requested");
    for (int request = 1; request <= 2; ++request) {
        M().ShowAppOpenAdIfReady();
        t->RunFrames(2);
        if (Covering() != SandboxAdKind::None) CloseAd();  // the ad service's app-open ad
        t->RunSeconds(1);
        EXPECT_EQ(t->log().Count("mediation APPOPEN load requested"), loads + request);
    }
}

TEST_F(MediationManagerTest, PauseStatusIsLogged) {
    Boot();
    RunUntilFormatsLoaded();
    PauseAndResume();
    // One pause and one return must give one line apiece, with the status written as True or
    // False. A total of 1 also shows that the start-up logs no pause status of its own.
    EXPECT_EQ(t->log().Count("Application Pause Status = True"), 1);
    EXPECT_EQ(t->log().Count("Application Pause Status = False"), 1);
}

// --- rewarded ---------------------------------------------------------------------------------

TEST_F(MediationManagerTest, RewardRunsTheCallbackOnceBeforeTheClassWideEvent) {
    Boot();
    RunUntilFormatsLoaded();
    std::vector<std::string> order;
    MediationManager::OnRewardedVideoCompleted().Subscribe([&] { order.push_back("completed"); });
    M().ShowRewardedAd([&] { order.push_back("callback"); });
    t->RunFrames(2);
    ASSERT_EQ(Covering(), SandboxAdKind::Rewarded);
    EXPECT_TRUE(order.empty());
    // FinishAd plays the ad to its end, which earns the reward; CloseAd, used in the next test,
    // ends it early and earns none.
    FinishAd();
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "completed"}));
    EXPECT_TRUE(t->log().Contains("Rewarded ad received reward"));
    EXPECT_TRUE(t->log().Contains("Rewarded ad dismissed"));
    // A second reward report for the same ad pays nothing more.
    hr::MediationSdk::Get()
        .Events(hr::MediationFormat::Rewarded)
        .OnAdReceivedRewardEvent.Invoke(M().RewardedAdUnitId, {}, {});
    // The first report used up the caller's callback, so the repeat adds only "completed".
    // Listeners to the class-wide event therefore hear both reports, while the caller is paid
    // once.
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "completed", "completed"}));
    t->RunSeconds(1);
    EXPECT_TRUE(M().IsRewardedVideoLoaded());  // reloaded after the close
}

TEST_F(MediationManagerTest, NoCallbackWithoutAnEarnedReward) {
    // The three ways to end without a reward: the ad is closed before its end, neither the
    // mediation SDK nor the ad service has one to show, or the SDK is asked to show its ad while
    // another holds the screen.
    enum class Way { ClosedEarly, NothingReady, ScreenTaken };
    struct Case {
        const char* what;
        Way way;
        json overlay;
    };
    const std::vector<Case> cases = {
        {"closed early", Way::ClosedEarly, json::object()},
        {"no mediated ad ready (the ad service shows nothing)", Way::NothingReady, kNoRewarded},
        {"another ad already covers the screen", Way::ScreenTaken, json::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Boot(c.overlay);
        RunUntilFormatsLoaded();
        // Occupies the screen before the request, so the loaded rewarded ad is refused with
        // FullscreenAdAlreadyShowing.
        if (c.way == Way::ScreenTaken)
            hr::SandboxAdScreen::Get().Show(SandboxAdKind::Interstitial, "Other", {});
        int paid = 0;
        M().ShowRewardedAd([&] { ++paid; });
        t->RunFrames(2);
        // When the screen was taken this closes the other ad, otherwise the rewarded one. With
        // nothing ready there is no ad to close.
        if (Covering() != SandboxAdKind::None) CloseAd();
        // Leaves time for a late reward, so a callback that was merely delayed would still be
        // counted.
        t->RunSeconds(2);
        EXPECT_EQ(paid, 0);
        EXPECT_FALSE(t->log().Contains("Rewarded ad received reward"));
        if (c.way == Way::ScreenTaken) {
            EXPECT_TRUE(t->log().Contains(
                "Rewarded ad failed to display with error code: FullscreenAdAlreadyShowing"));
        }
    }
}

TEST_F(MediationManagerTest, RewardedFallbackKeepsTheCallbackAndSkipsTheSdk) {
    Boot(kNoRewarded);
    RunUntilFormatsLoaded();
    EXPECT_FALSE(M().IsRewardedVideoLoaded());
    bool paid = false;
    M().ShowRewardedAd([&] { paid = true; });
    EXPECT_TRUE(t->log().Contains("Rewarded Ad not ready"));
    // The ad service has shown nothing, so the callback is still waiting in OnRewarded. Calling it
    // by hand proves that the fallback hands on the caller's function and not an empty one.
    ASSERT_TRUE(M().OnRewarded);
    M().OnRewarded();  // the callback handed over is the caller's own
    EXPECT_TRUE(paid);
}

// --- revenue and clicks -------------------------------------------------------------------------

class Records {
  public:
    // Keeps a reference to the runtime and reads the files afresh on each call. Boot replaces the
    // runtime, so an instance must be made after the Boot whose records it reads.
    explicit Records(const hrtest::TestRuntime& t) : t_(t) {}
    std::vector<nlohmann::ordered_json> Attribution() const {
        return hrtest::ReadJsonLines(t_.data().File(hr::SandboxAttributionSdk::kRecordsFile));
    }
    std::vector<nlohmann::ordered_json> Revenue() const {
        return hrtest::ReadJsonLines(t_.data().File(hr::SandboxRevenueSdk::kRecordsFile));
    }
    std::vector<nlohmann::ordered_json> Events() const {
        return hrtest::ReadJsonLines(t_.data().File(hr::SandboxCloudServices::kEventsFile));
    }

  private:
    const hrtest::TestRuntime& t_;
};

TEST_F(MediationManagerTest, PaidInterstitialReachesAllThreeReceivers) {
    Boot(Format("interstitial", {{"revenue", 0.0025}, {"network", "SandboxExchange"}}));
    // Attribution records are written only when a scene object carries AttributionAnalytics;
    // without it the other two receivers still get theirs.
    t->rt().CreateObject("Attribution").AddComponent<AttributionAnalytics>();
    RunUntilFormatsLoaded();
    M().ShowInterstitial();
    t->RunFrames(2);
    FinishAd();
    EXPECT_TRUE(t->log().Contains("Showing Interstital Ad..."));
    EXPECT_TRUE(t->log().Contains("Interstitial revenue paid[format: INTER"));
    EXPECT_TRUE(t->log().Contains("INTER Ad Impression event submitted 3"));
    EXPECT_TRUE(t->log().Contains("Interstitial dismissed"));
    const Records r(*t);
    const auto attribution = r.Attribution();
    ASSERT_EQ(attribution.size(), 1u);
    // The attribution SDK is given revenue per thousand impressions: 0.0025 × 1000 = 2.5. The
    // other two receivers get the plain 0.0025.
    EXPECT_EQ(attribution[0]["ecpm"], 2.5);
    // The same code ends the "INTER Ad Impression event submitted 3" log line. The tests here
    // expect 1 for rewarded, 2 for app-open, 3 for interstitial, 5 for banner and 10 for MREC.
    EXPECT_EQ(attribution[0]["adType"], 3);
    EXPECT_EQ(attribution[0]["mediationPlatform"], "max");
    EXPECT_EQ(attribution[0]["adPlatform"], "SandboxExchange");
    EXPECT_EQ(attribution[0]["currencyType"], "USD");
    EXPECT_EQ(attribution[0]["rendered"], true);
    const auto events = r.Events();
    ASSERT_EQ(events.size(), 1u);
    // Comparing the dumps of ordered JSON fixes the order of the keys as well as their values.
    // Unlike the two SDK records, the event carries the ad unit id in full.
    EXPECT_EQ(events[0].dump(),
              nlohmann::ordered_json({{"name", "ad_impression"},
                                      {"parameters",
                                       {{"ad_platform", "AppLovin"},
                                        {"ad_source", "SandboxExchange"},
                                        {"ad_unit_name", M().InterstitialAdUnitId},
                                        {"ad_format", "INTER"},
                                        {"value", 0.0025},
                                        {"currency", "USD"}}}})
                  .dump());
    const auto revenue = r.Revenue();
    ASSERT_EQ(revenue.size(), 1u);
    EXPECT_EQ(revenue[0]["revenue"], 0.0025);
    EXPECT_EQ(revenue[0]["adFormat"], "INTER");
    EXPECT_EQ(revenue[0]["attributionPlatform"], "attribution");
    // The sandbox writes one asterisk per character, so the length still shows that an id of the
    // right size was passed on.
    EXPECT_EQ(revenue[0]["attributionUserId"], std::string(M().RevenueUserId.size(), '*'));
    EXPECT_EQ(revenue[0]["initialized"], true);
    // The records keep no identifier in the clear.
    for (const auto& line : {attribution[0], revenue[0]}) {
        EXPECT_EQ(line.dump().find(M().InterstitialAdUnitId), std::string::npos);
        EXPECT_EQ(line.dump().find(M().RevenueUserId), std::string::npos);
    }
}

TEST_F(MediationManagerTest, PaidViewsAreReportedWithoutAnAdImpressionEvent) {
    // The MREC unit is a placeholder by default and never fills, so a real-looking id is needed
    // for it to earn anything.
    Boot({{"MediationManager", {{"MRecAdUnitId", "b0b1b2b3b4b5b6b7"}}}});
    t->rt().CreateObject("Attribution").AddComponent<AttributionAnalytics>();
    RunUntilFormatsLoaded();
    M().ShowBannerAd();
    M().ShowMrecAd();
    t->RunSeconds(1);
    EXPECT_TRUE(t->log().Contains("Banner ad loaded"));
    EXPECT_TRUE(t->log().Contains("Banner ad revenue paid[format: BANNER"));
    EXPECT_TRUE(t->log().Contains("MRec ad revenue paid[format: MREC"));
    const Records r(*t);
    const auto attribution = r.Attribution();
    ASSERT_EQ(attribution.size(), 2u);
    // The banner is requested first and both loads take 0.5 s, so its record comes first.
    EXPECT_EQ(attribution[0]["adType"], 5);
    EXPECT_EQ(attribution[1]["adType"], 10);
    ASSERT_EQ(r.Revenue().size(), 2u);
    // The ad_impression event belongs to full-screen ads such as the interstitial; paid banner and
    // MREC views reach the attribution and revenue SDKs only.
    EXPECT_TRUE(r.Events().empty());
}

TEST_F(MediationManagerTest, WithoutAnAttributionObjectTheOtherReceiversStillHear) {
    Boot();
    RunUntilFormatsLoaded();
    M().ShowInterstitial();
    t->RunFrames(2);
    // Clicks before finishing, so that both the click and the impression have to get by without an
    // attribution object.
    hr::SandboxAdScreen::Get().Click();
    FinishAd();
    const Records r(*t);
    EXPECT_TRUE(r.Attribution().empty());
    EXPECT_EQ(r.Revenue().size(), 1u);
    EXPECT_EQ(r.Events().size(), 1u);
    EXPECT_FALSE(t->log().Contains("Exception"));
}

// Records what the attribution SDK is handed, unmasked.
class RecordingAttribution : public hr::AttributionSdk {
  public:
    // Start-up calls are ignored; the tests that use this class look at impressions and clicks
    // alone.
    void PreInit(const std::string&) override {}
    void Init(const std::string&, const hr::AttributionConfig&) override {}
    void TrackAdImpression(const hr::AttributionImpression& i) override {
        impressions.push_back(i);
    }
    void TrackAdClick(const hr::AttributionClick& c) override { clicks.push_back(c); }
    std::vector<hr::AttributionImpression> impressions;
    std::vector<hr::AttributionClick> clicks;
};

TEST_F(MediationManagerTest, ClicksSendTheAdUnitExceptRewardedWhichSendsThePlacement) {
    struct Case {
        const char* what;
        void (*show)(MediationManager&);
        // A pointer to the member rather than a value, because the id is read from the manager
        // that this case's Boot creates.
        std::string MediationManager::*expectedId;  // null: the placement
        const char* label;
        int code;
        const char* line;  // null: no log line of its own
    };
    const std::vector<Case> cases = {
        {"interstitial", [](MediationManager& m) { m.ShowInterstitial(); },
         &MediationManager::InterstitialAdUnitId, "INTER", 3, nullptr},
        {"rewarded", [](MediationManager& m) { m.ShowRewardedAd([] {}); }, nullptr, "REWARDED", 1,
         "Rewarded ad clicked"},
        {"app-open", [](MediationManager& m) { m.ShowAppOpenAdIfReady(); },
         &MediationManager::AppOpenAdUnitId, "APPOPEN", 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets a placement for rewarded ads, so that it can be told apart from the ad unit id in
        // the click.
        Boot(Format("rewarded", {{"placement", "double_coins"}}));
        // Goes in after Boot, which creates the runtime, and before the attribution object, whose
        // start already calls the SDK. The runtime owns the recorder, so `recorded` is valid only
        // until the next Boot.
        auto& sdk =
            t->rt().SetService<hr::AttributionSdk>(std::make_unique<RecordingAttribution>());
        auto& recorded = static_cast<RecordingAttribution&>(sdk);
        t->rt().CreateObject("Attribution").AddComponent<AttributionAnalytics>();
        RunUntilFormatsLoaded();
        c.show(M());
        t->RunFrames(2);
        // The click must come while the ad still covers the screen, hence before FinishAd.
        ASSERT_TRUE(hr::SandboxAdScreen::Get().Click());
        FinishAd();
        ASSERT_EQ(recorded.clicks.size(), 1u);
        const hr::AttributionClick& click = recorded.clicks[0];
        EXPECT_EQ(click.adId, c.expectedId ? M().*c.expectedId : std::string("double_coins"));
        EXPECT_EQ(click.adType, c.code);
        EXPECT_EQ(click.mediationPlatform, "max");
        EXPECT_TRUE(t->log().Contains(std::string(c.label) + " Ad Click event submitted " +
                                      std::to_string(c.code)));
        if (c.line) {
            EXPECT_TRUE(t->log().Contains(c.line));
        }
        // The impression carries the placement as placement, and the ad unit as ad id.
        ASSERT_EQ(recorded.impressions.size(), 1u);
        EXPECT_EQ(recorded.impressions[0].adId,
                  c.expectedId ? M().*c.expectedId : M().RewardedAdUnitId);
    }
}

TEST_F(MediationManagerTest, BannerClickIsReported) {
    Boot();
    auto& sdk = t->rt().SetService<hr::AttributionSdk>(std::make_unique<RecordingAttribution>());
    auto& recorded = static_cast<RecordingAttribution&>(sdk);
    t->rt().CreateObject("Attribution").AddComponent<AttributionAnalytics>();
    RunUntilFormatsLoaded();
    M().ShowBannerAd();
    t->RunSeconds(1);
    auto& mediation = dynamic_cast<hr::SandboxMediationSdk&>(hr::MediationSdk::Get());
    // A banner is a view and does not cover the screen, so the click goes to the view through the
    // mediation sandbox and not through SandboxAdScreen. The second run beforehand lets the 0.5 s
    // load finish.
    ASSERT_TRUE(mediation.ClickView(hr::MediationFormat::Banner));
    t->RunFrames(2);
    EXPECT_TRUE(t->log().Contains("Banner ad clicked"));
    ASSERT_EQ(recorded.clicks.size(), 1u);
    EXPECT_EQ(recorded.clicks[0].adId, M().BannerAdUnitId);
    EXPECT_EQ(recorded.clicks[0].adType, 5);
}

// --- banner and MREC ------------------------------------------------------------------------

TEST_F(MediationManagerTest, BannerViewLifecycle) {
    Boot();
    RunUntilFormatsLoaded();
    auto& sdk = dynamic_cast<hr::SandboxMediationSdk&>(hr::MediationSdk::Get());
    // Looks the view up afresh on each call, because the test destroys and recreates it and a kept
    // pointer would go stale.
    auto view = [&] { return sdk.FindView(hr::MediationFormat::Banner, M().BannerAdUnitId); };

    M().ShowBannerAd();
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(M().bannerInitialized);
    EXPECT_TRUE(M().isBannerShowing);
    EXPECT_EQ(view()->position, hr::AdViewPosition::BottomCenter);
    EXPECT_EQ(view()->background, hr::Color::Black());
    // Marks this particular view. An equal number after hiding and showing proves that the view
    // was reused and not quietly recreated.
    const int generation = view()->generation;

    // A hidden banner is not destroyed; showing it again shows the same one.
    M().HideBannerAd();
    EXPECT_FALSE(view()->visible);
    M().DestroyBannerAd();
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(M().bannerInitialized);
    M().ShowBannerAd();
    EXPECT_TRUE(view()->visible);
    EXPECT_EQ(view()->generation, generation);

    // Destroyed while showing, it is created again with fresh handlers.
    M().DestroyBannerAd();
    EXPECT_EQ(view(), nullptr);
    EXPECT_FALSE(M().bannerInitialized);
    EXPECT_FALSE(M().isBannerShowing);
    // Lets a load still under way for the destroyed banner run out before the count is taken, so
    // it cannot be mistaken for the new banner's load.
    t->RunSeconds(1);
    const int loadedBefore = t->log().Count("Banner ad loaded");
    M().ShowBannerAd();
    t->RunSeconds(1);
    // Exactly one more: a handler left over from the first banner would log the same load a second
    // time.
    EXPECT_EQ(t->log().Count("Banner ad loaded"), loadedBefore + 1);
}

TEST_F(MediationManagerTest, RemoveAdsStopsShowButNotToggle) {
    Boot();
    RunUntilFormatsLoaded();
    auto& sdk = dynamic_cast<hr::SandboxMediationSdk&>(hr::MediationSdk::Get());
    M().ShowBannerAd();
    M().HideBannerAd();
    // Set directly on the manager, since the copy from the ad service was made at 3 s and is not
    // repeated. The banner exists by now, so the toggle has a view to bring back.
    M().removeAds = true;
    M().ShowBannerAd();
    EXPECT_FALSE(sdk.FindView(hr::MediationFormat::Banner, M().BannerAdUnitId)->visible);
    EXPECT_FALSE(M().isBannerShowing);
    M().ToggleBannerVisibility();
    EXPECT_TRUE(sdk.FindView(hr::MediationFormat::Banner, M().BannerAdUnitId)->visible);
    EXPECT_TRUE(M().isBannerShowing);
    M().ShowMrecAd();
    // ShowMrecAd returns before it creates anything while ads are removed, so there is no view at
    // all rather than a hidden one.
    EXPECT_EQ(sdk.FindView(hr::MediationFormat::MRec, M().MRecAdUnitId), nullptr);
}

TEST_F(MediationManagerTest, MrecActsWhateverItsStateAndThePlaceholderNeverFills) {
    Boot();
    RunUntilFormatsLoaded();
    auto& sdk = dynamic_cast<hr::SandboxMediationSdk&>(hr::MediationSdk::Get());
    M().ShowMrecAd();
    const auto* view = sdk.FindView(hr::MediationFormat::MRec, M().MRecAdUnitId);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->position, hr::AdViewPosition::BottomLeft);
    t->RunSeconds(1);
    EXPECT_TRUE(t->log().Contains("MRec ad failed to load with error code: InvalidAdUnitId"));
    M().HideMrecAd();
    // A second hide must leave the state false, where a toggle would turn it true again.
    M().HideMrecAd();
    EXPECT_FALSE(M().isMRecShowing);
    // This differs from the banner, whose destroy call does nothing while it is hidden. `view`
    // points at the destroyed view from here on, so the next check looks it up again.
    M().DestroyMrecAd();  // destroyed even though hidden
    EXPECT_EQ(sdk.FindView(hr::MediationFormat::MRec, M().MRecAdUnitId), nullptr);
    EXPECT_FALSE(M().mrecInitialized);
}

}  // namespace
