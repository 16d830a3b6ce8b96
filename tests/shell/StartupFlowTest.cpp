// The start-up as the player meets it: consent, splash, connectivity gate.
#include <gtest/gtest.h>

#include "ads/mediation/MediationManager.h"
#include "ads/service/TovrinAds.h"
#include "platform/device/Device.h"
#include "platform/device/PlayerPrefs.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/ui/Widgets.h"
#include "shell/CheckInternetConnection.h"
#include "support/TestRuntime.h"

namespace {

using hr::NetworkReachability;

struct StartupFixture : ::testing::Test {
    hrtest::TestRuntime t;

    // The override is set after the boot but before the test runs its first frame, so an offline
    // launch is already offline at the first connectivity check.
    void Launch(bool online = true, const nlohmann::json& settings = nlohmann::json::object()) {
        t.BootGame(settings);
        SetNetwork(online);
    }
    void SetNetwork(bool online) {
        hr::Device::Get().SetReachabilityOverride(
            online ? NetworkReachability::ReachableViaLocalAreaNetwork
                   : NetworkReachability::NotReachable);
    }
    // Runs until `done`, closing every full-screen ad that covers the screen meanwhile.
    bool RunClosingAds(const std::function<bool()>& done, double seconds) {
        // The condition has a side effect: each poll closes the ad screen before it asks `done`,
        // so an ad cannot hold up the flow being waited for.
        return t.RunUntil(
            [&] {
                hr::SandboxAdScreen::Get().Close();
                return done();
            },
            seconds);
    }
    bool InScene(const std::string& name) { return t.rt().ActiveScene().name() == name; }
    bool Active(const std::string& path) {
        // False both for an object that does not exist and for one that is inactive, so
        // EXPECT_FALSE on it accepts either.
        hr::GameObject* o = t.rt().FindObject(path);
        return o && o->activeInHierarchy();
    }
    // Reads the file on disk, so a value found here was really written and is not just held in
    // memory.
    std::string Prefs() { return hrtest::ReadFile(t.data().File("prefs.json")); }
    double SceneTime(const std::string& name) { return t.LogTime("Scene '" + name + "' loaded"); }
    int Count(const std::string& name) {
        int n = 0;
        // Looks at root objects only, in the active scene and among the survivors. A persistent
        // object built twice shows up as 2, which a lookup by name would not reveal.
        for (const hr::Scene* s : {&t.rt().ActiveScene(), &t.rt().Survivors()})
            for (const auto& root : s->roots())
                if (root->name() == name) ++n;
        return n;
    }
};

TEST_F(StartupFixture, ConsentDialogAfterATenthOfASecondThenRememberedOnTheNextLaunch) {
    Launch();
    t.RunSeconds(0.05);
    EXPECT_FALSE(Active("ConsentDialog"));
    t.RunSeconds(0.1);
    EXPECT_TRUE(Active("ConsentDialog"));
    t.Click("ConsentCanvas/ConsentDialog/AcceptBtn");
    EXPECT_NE(Prefs().find("\"CONSENT_GIVEN\": 1"), std::string::npos) << Prefs();
    t.RunFrames(2);
    EXPECT_EQ(t.rt().ActiveScene().name(), "Splash");

    // Without this, SceneTime below could find the "Splash" line of the first launch.
    t.log().Clear();
    // The same runtime boots again over the same data directory, which is how the stored consent
    // reaches the second launch.
    Launch();
    t.RunSeconds(0.3);
    EXPECT_EQ(t.rt().ActiveScene().name(), "Splash");
    EXPECT_NEAR(SceneTime("Splash"), 0.1, 0.04);
}

TEST_F(StartupFixture, DecliningStoresNothingSoTheDialogComesBack) {
    Launch();
    t.RunSeconds(0.2);
    t.Click("ConsentCanvas/ConsentDialog/DeclineBtn");
    t.RunFrames(2);
    EXPECT_EQ(t.rt().ActiveScene().name(), "Splash");
    // Searches for the key without a value, so a stored refusal would fail the test as well.
    EXPECT_EQ(Prefs().find("CONSENT_GIVEN"), std::string::npos);
    Launch();
    t.RunSeconds(0.2);
    EXPECT_TRUE(Active("ConsentDialog"));
}

TEST_F(StartupFixture, PrivacyButtonOpensThePolicy) {
    Launch(true, {{"Consent", {{"privacyLink", "https://example.com/privacy"}}}});
    t.RunSeconds(0.2);
    t.Click("ConsentCanvas/ConsentDialog/PrivacyBtn");
    ASSERT_EQ(hr::Device::Get().OpenedUrls().size(), 1u);
    EXPECT_EQ(hr::Device::Get().OpenedUrls()[0], "https://example.com/privacy");
    // Opening the policy is not an answer, so the dialog has to stay for the player to accept or
    // decline.
    EXPECT_TRUE(Active("ConsentDialog"));
}

TEST_F(StartupFixture, SplashTimeline) {
    Launch();
    t.RunSeconds(0.2);
    t.Click("AcceptBtn");
    t.RunFrames(2);
    ASSERT_EQ(t.rt().ActiveScene().name(), "Splash");
    // The logged load time is the zero point of the timeline. The current time would be late,
    // since frames have run since the click.
    const double start = SceneTime("Splash");
    auto* bar = t.rt().FindObject("SplashCanvas/Fillbar/FillbarFg")->GetComponent<hr::Image>();
    // `bar` belongs to the Splash scene, so it is read only here, while that scene is still
    // loaded. If the bar never fills, the wait ends at 3 s and the next check fails.
    t.RunUntil([&] { return bar->fillAmount >= 1; }, 3);
    EXPECT_NEAR(hr::Time::RealTime() - start, 2, 0.02);
    // Brings the clock to about 4.5 s after the splash began, past the last events expected at 4
    // s.
    t.RunSeconds(2.5);
    EXPECT_NEAR(t.LogTime("Splash: the main-menu banner is requested") - start, 2, 0.02);
    EXPECT_NEAR(t.LogTime("Splash: the extra banner is requested") - start, 3, 0.02);
    EXPECT_NEAR(t.LogTime("Splash: loading scene 'MainMenu'") - start, 4, 0.02);
    EXPECT_NEAR(t.LogTime("Splash: the app-open ad of the start is requested") - start, 4, 0.02);
    EXPECT_EQ(hr::Time::TargetFrameRate(), 60);
    // The start's one app-open ad covers the screen; the mediation manager was told to skip
    // its own at the return from it, after the request.
    EXPECT_EQ(hr::SandboxAdScreen::Get().Covering(), hr::SandboxAdKind::AppOpen);
    auto index = [&](const std::string& text) {
        const auto& e = t.log().Entries();
        for (size_t i = 0; i < e.size(); ++i)
            if (e[i].text.find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    // index() gives the position of the first matching entry, or -1. A missing skip line therefore
    // fails this comparison too.
    EXPECT_GT(index("Splash: the mediation manager skips its next app-open ad"),
              index("Splash: the app-open ad of the start is requested"));
    ASSERT_NE(TovrinStudio::MediationManager::Existing(), nullptr);
    EXPECT_FALSE(TovrinStudio::MediationManager::Existing()->canShowAppOpenAd);
    EXPECT_TRUE(RunClosingAds([&] { return InScene("MainMenu"); }, 1));
    // A further second in the main menu gives a second app-open ad time to appear, and none may.
    t.RunSeconds(1);
    EXPECT_EQ(hr::SandboxAdScreen::Get().Covering(), hr::SandboxAdKind::None);
}

TEST_F(StartupFixture, OfflineLaunchShowsThePanelAtOnce) {
    Launch(false);
    t.RunFrames(2);
    EXPECT_TRUE(Active("InternetChecker/NetworkNotAvailablePanel"));
}

TEST_F(StartupFixture, LosingTheNetworkShowsThePanelWithinOneInterval) {
    Launch(true, {{"CheckInternetConnection",
                   {{"checkOnUpdate", true}, {"updateCheckIntervalInSec", 1}}}});
    t.RunSeconds(0.5);
    SetNetwork(false);
    // The network is lost between two checks, so the next one is at most 1 s away; the extra 0.02
    // s leaves room for frame steps.
    EXPECT_TRUE(t.RunUntil([&] { return Active("NetworkNotAvailablePanel"); }, 1.02));
}

TEST_F(StartupFixture, WithoutRepeatedChecksOnlyTheStartIsChecked) {
    Launch(true, {{"CheckInternetConnection", {{"checkOnUpdate", false}}}});
    t.RunSeconds(0.5);
    SetNetwork(false);
    // Far longer than the 1.1 s within which other tests see the panel when checks repeat, so its
    // absence means that no further check ran.
    t.RunSeconds(3);
    EXPECT_FALSE(Active("NetworkNotAvailablePanel"));
}

TEST_F(StartupFixture, RetryOnTheMainMenuRestartsWithAFreshAdServiceAndOnePanel) {
    Launch();
    t.RunSeconds(0.2);
    t.Click("AcceptBtn");
    // The splash asks for the main menu 4 s after it starts, which leaves about a second for
    // closing the ad and changing scenes.
    ASSERT_TRUE(RunClosingAds([&] { return InScene("MainMenu"); }, 5));
    // A handle turns false once its object is destroyed, whereas a raw pointer would dangle and
    // could not be tested after the restart.
    hr::Handle<TovrinStudio::TovrinAds> oldAds(TovrinStudio::TovrinAds::Existing());
    ASSERT_TRUE(oldAds);
    SetNetwork(false);
    ASSERT_TRUE(t.RunUntil([&] { return Active("NetworkNotAvailablePanel"); }, 1.1));

    t.Click("InternetChecker/NetworkNotAvailablePanel/RetryBtn");
    EXPECT_FALSE(oldAds);  // removed at once
    t.RunFrames(2);
    EXPECT_EQ(t.rt().ActiveScene().name(), "Startup");
    // The restart loads the first scene again while the persistent objects live on, so a copy that
    // was not removed would make these counts 2.
    EXPECT_EQ(Count("InternetChecker"), 1);
    EXPECT_EQ(Count("Toaster"), 1);
    EXPECT_EQ(Count("FaderCanvas"), 1);
    EXPECT_TRUE(Active("NetworkNotAvailablePanel"));  // still offline: the one panel again

    SetNetwork(true);
    t.Click("RetryBtn");  // on the start-up scene: only hides the panel
    t.RunFrames(1);
    EXPECT_FALSE(Active("NetworkNotAvailablePanel"));
    EXPECT_EQ(t.rt().ActiveScene().name(), "Startup");
    // The first scene's flow goes on: consent was given, so the splash and a new ad service.
    ASSERT_TRUE(RunClosingAds([&] { return InScene("MainMenu"); }, 5));
    EXPECT_NE(TovrinStudio::TovrinAds::Existing(), nullptr);
}

TEST_F(StartupFixture, RetryBackOnlineAfterARestartLeavesNoPanel) {
    Launch();
    t.RunSeconds(0.2);
    t.Click("AcceptBtn");
    // A plain RunUntil is enough here: the start's app-open ad is requested only 4 s into the
    // splash, so no ad has to be closed on the way.
    ASSERT_TRUE(t.RunUntil([&] { return t.rt().ActiveScene().name() == "Splash"; }, 1));
    SetNetwork(false);
    ASSERT_TRUE(t.RunUntil([&] { return Active("NetworkNotAvailablePanel"); }, 1.1));
    // The network returns before the click, yet the retry still goes back to "Startup". Only the
    // panel's state differs from the offline restart.
    SetNetwork(true);
    t.Click("RetryBtn");
    t.RunFrames(2);
    EXPECT_EQ(t.rt().ActiveScene().name(), "Startup");
    EXPECT_FALSE(Active("NetworkNotAvailablePanel"));
    EXPECT_EQ(Count("InternetChecker"), 1);
}

TEST_F(StartupFixture, RetryElsewhereOnlyHidesThePanelUntilTheNextCheck) {
    Launch(false);
    t.rt().RegisterScene("Level", [](hr::Scene&) {});
    t.RunFrames(2);
    // The panel must outlive this change of scene. "Level" is neither the start-up scene nor one
    // of the game's flow, so a retry here restarts nothing.
    t.rt().LoadScene("Level");
    t.RunFrames(2);
    ASSERT_TRUE(Active("NetworkNotAvailablePanel"));
    t.Click("RetryBtn");
    t.RunFrames(1);
    EXPECT_EQ(t.rt().ActiveScene().name(), "Level");
    EXPECT_FALSE(Active("NetworkNotAvailablePanel"));
    // The network is still off, so hiding the panel lasts only until the next periodic check finds
    // that out.
    EXPECT_TRUE(t.RunUntil([&] { return Active("NetworkNotAvailablePanel"); }, 1.1));
}

TEST_F(StartupFixture, QuitEndsTheApplication) {
    Launch(false);
    t.RunFrames(2);
    t.Click("QuitBtn");
    // Only the request is recorded, so the test process itself keeps running.
    EXPECT_TRUE(t.rt().QuitRequested());
}

}  // namespace
