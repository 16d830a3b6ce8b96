#pragma once
// A runtime with one menu scene over the persistent toaster and fader, online (the ad server
// of the settings refuses at once on loopback), with the sandbox ads. Rewarded videos become
// ready some seconds after the start; WaitForVideos waits for them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ads/mediation/MediationManager.h"
#include "ads/service/TovrinAds.h"
#include "data/GameDataManager.h"
#include "platform/device/Device.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/ui/Widgets.h"
#include "scenes/PersistentObjects.h"
#include "support/TestRuntime.h"

namespace hrtest {

class MenuScreenFixture : public ::testing::Test {
  protected:
    std::unique_ptr<TestRuntime> t;

    /// Boots with `overlay` and loads `scene` built by `builder`, after `before` has changed
    /// the saved game.
    void Open(const std::string& scene, std::function<void(hr::Scene&)> builder,
              const nlohmann::json& overlay = nlohmann::json::object(),
              const std::function<void(GameData&)>& before = {}) {
        t.reset();  // one runtime at a time
        t = std::make_unique<TestRuntime>(overlay);
        hr::Device::Get().SetReachabilityOverride(
            hr::NetworkReachability::ReachableViaLocalAreaNetwork);
        t->rt().RegisterScene(scene, [builder](hr::Scene& s) {
            BuildToaster(s);
            BuildScreenFader(s);
            builder(s);
        });
        if (before) before(GameDataManager::Instance().gameData);
        t->rt().LoadScene(scene);
        t->RunFrames(2);
    }
    /// Runs until both rewarded videos (mediated and the ad service's MainMenu one) are ready;
    /// the ad service loads its video when asked, as the main menu does when it starts.
    void WaitForVideos() {
        ASSERT_TRUE(
            t->RunUntil([] { return TovrinStudio::TovrinAds::Instance().StartupDone(); }, 10));
        t->RunSeconds(1);  // its network adapter initialises
        TovrinStudio::TovrinAds::Instance().LoadRewardedVideo();
        ASSERT_TRUE(t->RunUntil(
            [] {
                return TovrinStudio::MediationManager::Instance().IsRewardedVideoLoaded() &&
                       TovrinStudio::TovrinAds::Instance().IsRewardedVideoLoaded(
                           TovrinStudio::PlacementName::MainMenu);
            },
            30))
            << "no rewarded video became ready";
    }
    /// No rewarded video ever fills.
    static nlohmann::json NoVideos() {
        return {{"sandbox",
                 {{"mediation", {{"rewarded", {{"fill", false}}}}},
                  {"mobileAds", {{"rewarded", {{"fill", false}}}}}}}};
    }
    GameData& Data() { return GameDataManager::Instance().gameData; }
    nlohmann::json SavedFile() const {
        return nlohmann::json::parse(ReadFile(t->data().File("GameData.json")));
    }
    hr::GameObject& Object(const std::string& path) { return t->Object(path); }
    bool Active(const std::string& path) { return Object(path).activeInHierarchy(); }
    std::string TextOf(const std::string& path) {
        hr::Text* text = Object(path).GetComponentInChildren<hr::Text>(true);
        return text ? text->text : "(no text)";
    }
    /// Ends the rewarded video on screen with its reward earned (true) or closes it early.
    void EndVideo(bool rewarded) {
        ASSERT_EQ(hr::SandboxAdScreen::Get().Covering(), hr::SandboxAdKind::Rewarded);
        if (rewarded)
            hr::SandboxAdScreen::Get().Finish();
        else
            hr::SandboxAdScreen::Get().Close();
        t->RunFrames(2);
    }
};

}  // namespace hrtest
