/*
 * Exercises the notice that fills the wait before an interstitial: a panel goes up, stays for a
 * given time and then, if asked for, an ad request follows. A test boots a runtime on sandbox ad
 * settings, lets the formats load where an ad matters, starts a notice and steps time forward.
 * Results are read from the panel's visibility, the ad covering the screen and the log lines a
 * request leaves. Boot has to come first, since it creates the runtime that all of this reads.
 */
#include "ads/mediation/AdLoadingNotifier.h"

#include <gtest/gtest.h>

#include "ads/mediation/MediationFixture.h"
#include "ads/service/TovrinAds.h"
#include "platform/core/Time.h"

namespace {

// One frame at 60 frames a second. Time checks allow one and a half of them, 25 ms, because a wait
// is seen to be over on a frame, not between two.
constexpr double kFrame = 1.0 / 60;

class AdLoadingNotifierTest : public hrtest::MediationFixture {
  protected:
    AdLoadingNotifier& N() { return AdLoadingNotifier::Instance(); }
    // A panel that was reset or destroyed counts as not shown, so tests can ask without checking
    // for it first.
    bool PanelShown() { return N().adLoadingPanel && N().adLoadingPanel->activeInHierarchy(); }
    // A request logs one of two lines, depending on whether an ad was ready; the sum counts
    // requests whatever their outcome.
    int Requests() { return t->log().Count("Interstitial Ad not ready!") + Shown(); }
    int Shown() { return t->log().Count("Showing Interstital Ad..."); }
};

TEST_F(AdLoadingNotifierTest, OwnsAHiddenPanelFromItsCreation) {
    Boot();
    N();
    hr::GameObject* panel = t->rt().FindObject("AdLoadingPanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(N().adLoadingPanel.Get(), panel);
    EXPECT_FALSE(panel->activeSelf());
    // The panel hangs below the notifier's own object, so it shares that object's lifetime rather
    // than the scene's.
    EXPECT_EQ(&panel->parent()->Root(), &N().gameObject());
    // It survives screen changes with its owner.
    t->rt().RegisterScene("Next", [](hr::Scene&) {});
    t->rt().LoadScene("Next");
    t->RunFrames(2);
    EXPECT_EQ(t->rt().FindObject("AdLoadingPanel"), panel);
}

TEST_F(AdLoadingNotifierTest, NoticeShowsThePanelThenAsksForTheInterstitial) {
    Boot();
    RunUntilFormatsLoaded();
    N().ShowAdLoadingPanelWithAd(1.5f, false);
    const double started = hr::Time::RealTime();
    EXPECT_TRUE(PanelShown());
    ASSERT_TRUE(t->RunUntil([&] { return !PanelShown(); }, 3));
    EXPECT_NEAR(hr::Time::RealTime() - started, 1.5, 1.5 * kFrame);
    EXPECT_EQ(Shown(), 1);
    EXPECT_EQ(Covering(), hr::SandboxAdKind::Interstitial);
}

TEST_F(AdLoadingNotifierTest, TwoNoticesHalfASecondApart) {
    // No ad anywhere, so nothing covers the screen between the two requests.
    Boot({{"sandbox",
           {{"mediation", {{"interstitial", {{"fill", false}}}}},
            {"mobileAds", {{"interstitial", {{"fill", false}}}}}}}});
    RunUntilFormatsLoaded();
    const double started = hr::Time::RealTime();
    N().ShowAdLoadingPanelWithAd(1.5f, true);
    t->RunSeconds(0.5);
    N().ShowAdLoadingPanelWithAd(1.5f, true);
    t->RunSeconds(0.9);
    // 1.4 s after the first notice began, so both are still running.
    EXPECT_TRUE(PanelShown());
    t->RunSeconds(0.2);  // 1.6 s: the first notice has ended
    EXPECT_FALSE(PanelShown());
    t->RunSeconds(1);
    const std::vector<double> requests = Times("Interstitial Ad not ready!");
    // With no ad to cover the screen, both requests come on time: the first at 1.5 s, the second
    // at 0.5 + 1.5 = 2.0 s.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NEAR(requests[0] - started, 1.5, 1.5 * kFrame);
    EXPECT_NEAR(requests[1] - requests[0], 0.5, 1.5 * kFrame);
}

TEST_F(AdLoadingNotifierTest, ASecondNoticeEndsOnceTheFirstOnesAdHasClosed) {
    Boot();
    RunUntilFormatsLoaded();
    N().ShowAdLoadingPanelWithAd(1.5f, true);
    t->RunSeconds(0.5);
    N().ShowAdLoadingPanelWithAd(1.5f, true);
    t->RunSeconds(1.2);
    // At 1.7 s the first notice has brought its ad; the second is due at 2.0 s, while that ad is
    // up.
    ASSERT_EQ(Covering(), hr::SandboxAdKind::Interstitial);
    t->RunSeconds(3);  // the game does not run while the ad covers it
    EXPECT_EQ(Requests(), 1);
    CloseAd();
    // The second notice's time ran out behind the ad, so the few frames CloseAd runs are enough
    // for its request.
    EXPECT_EQ(Requests(), 2);
}

TEST_F(AdLoadingNotifierTest, GameTimeNoticeWaitsWhileTimeIsFrozen) {
    struct Case {
        bool realTime;
        bool endsWhileFrozen;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.realTime);
        Boot();
        RunUntilFormatsLoaded();
        // Frozen after the loads, so the freeze affects the notice alone.
        hr::Time::SetTimeScale(0);
        N().ShowAdLoadingPanelWithAd(1.5f, c.realTime);
        t->RunSeconds(5);
        EXPECT_EQ(PanelShown(), !c.endsWhileFrozen);
        EXPECT_EQ(Requests(), c.endsWhileFrozen ? 1 : 0);
        hr::Time::SetTimeScale(1);
        // Longer than a full notice: the game-time one has used up none of its 1.5 s during the
        // freeze.
        t->RunSeconds(1.6);
        EXPECT_FALSE(PanelShown());
        EXPECT_EQ(Requests(), 1);
    }
}

TEST_F(AdLoadingNotifierTest, NothingWithoutAPanelOrWhileAdsAreOff) {
    enum class Why { PanelDestroyed, PanelNeverSet, AdsOff };
    for (Why why : {Why::PanelDestroyed, Why::PanelNeverSet, Why::AdsOff}) {
        SCOPED_TRACE(static_cast<int>(why));
        Boot();
        RunUntilFormatsLoaded();
        if (why == Why::PanelDestroyed) {
            t->rt().Destroy(*N().adLoadingPanel);
            t->RunFrames(1);
        }
        if (why == Why::PanelNeverSet) N().adLoadingPanel.Reset();
        // By now the manager has made its own copy of this setting, so the missing request is the
        // notifier's doing.
        if (why == Why::AdsOff) TovrinStudio::TovrinAds::Instance().stopShowingAds = true;
        N().ShowAdLoadingPanelWithAd(1.5f, false);
        N().ShowAdLoadingPanel(1.5f, false);
        t->RunSeconds(2);
        EXPECT_EQ(Requests(), 0);
        EXPECT_FALSE(PanelShown());
        EXPECT_FALSE(t->log().Contains("Exception"));
    }
}

TEST_F(AdLoadingNotifierTest, PanelDestroyedDuringTheNoticeStillLeadsToTheRequest) {
    Boot();
    RunUntilFormatsLoaded();
    N().ShowAdLoadingPanelWithAd(1.5f, false);
    t->rt().Destroy(*N().adLoadingPanel);
    t->RunSeconds(2);
    EXPECT_EQ(Requests(), 1);
    EXPECT_FALSE(t->log().Contains("Exception"));
}

TEST_F(AdLoadingNotifierTest, NoticeWithoutAdRequestsNothing) {
    Boot();
    RunUntilFormatsLoaded();
    N().ShowAdLoadingPanel(1, false);
    EXPECT_TRUE(PanelShown());
    t->RunSeconds(1.5);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Requests(), 0);
}

TEST_F(AdLoadingNotifierTest, TheRequestIsNotLostWhenTheScreenChanges) {
    Boot();
    RunUntilFormatsLoaded();
    t->rt().RegisterScene("Next", [](hr::Scene&) {});
    N().ShowAdLoadingPanelWithAd(2, false);
    t->RunSeconds(1);
    t->rt().LoadScene("Next");
    t->RunSeconds(1.5);
    EXPECT_EQ(t->rt().ActiveScene().name(), "Next");
    EXPECT_EQ(Shown(), 1);
}

TEST_F(AdLoadingNotifierTest, ASceneMayHandOverItsOwnPanel) {
    Boot();
    hr::GameObject& own = t->rt().CreateObject("ScenePanel");
    own.SetActive(false);
    hr::GameObject& holder = t->rt().CreateObject("Notifier");
    // The holder stays inactive until its panel is set, so the component finds the panel in place
    // when it wakes and creates none of its own.
    holder.SetActive(false);
    auto& notifier = holder.AddComponent<AdLoadingNotifier>();
    notifier.adLoadingPanel = &own;
    holder.SetActive(true);
    EXPECT_EQ(&AdLoadingNotifier::Instance(), &notifier);
    EXPECT_EQ(notifier.adLoadingPanel.Get(), &own);
    EXPECT_EQ(t->rt().FindObject("AdLoadingPanel"), nullptr);
    notifier.ShowAdLoadingPanel(1, false);
    EXPECT_TRUE(own.activeSelf());
}

}  // namespace
