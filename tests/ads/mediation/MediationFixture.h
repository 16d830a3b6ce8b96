#pragma once
// A runtime with the mediation manager on quick sandbox settings: the SDK is ready 1 s after
// the manager starts it, every load takes 0.5 s and the app-open ad unit is a real one.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/mediation/MediationManager.h"
#include "platform/device/Device.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "support/TestRuntime.h"

namespace hrtest {

class MediationFixture : public ::testing::Test {
  protected:
    static nlohmann::json QuickSettings() {
        nlohmann::json format = {{"loadSeconds", 0.5}};
        return {{"MediationManager", {{"AppOpenAdUnitId", "a0a1a2a3a4a5a6a7"}}},
                {"sandbox",
                 {{"adSeconds", 100},
                  {"mediation",
                   {{"initSeconds", 1},
                    {"interstitial", format},
                    {"rewarded", format},
                    {"appOpen", format},
                    {"banner", format},
                    {"mrec", format}}}}}};
    }

    /// Boots a fresh runtime with `overlay` over the quick settings and creates the manager.
    TovrinStudio::MediationManager& Boot(const nlohmann::json& overlay = nlohmann::json::object()) {
        nlohmann::json settings = QuickSettings();
        hr::Settings::Merge(settings, overlay);
        t.reset();  // one runtime at a time
        t = std::make_unique<TestRuntime>(settings);
        hr::Device::Get().SetReachabilityOverride(
            hr::NetworkReachability::ReachableViaLocalAreaNetwork);
        return TovrinStudio::MediationManager::Instance();
    }
    /// Runs past the start-up: every format has been asked for and has loaded once.
    void RunUntilFormatsLoaded() { t->RunSeconds(7); }

    TovrinStudio::MediationManager& M() { return TovrinStudio::MediationManager::Instance(); }
    hr::SandboxAdKind Covering() { return hr::SandboxAdScreen::Get().Covering(); }
    void FinishAd() {
        ASSERT_TRUE(hr::SandboxAdScreen::Get().Finish());
        t->RunFrames(3);
    }
    void CloseAd() {
        ASSERT_TRUE(hr::SandboxAdScreen::Get().Close());
        t->RunFrames(3);
    }
    /// The application goes to the background and comes back.
    void PauseAndResume() {
        t->rt().SetApplicationPaused(true);
        t->RunFrames(2);
        t->rt().SetApplicationPaused(false);
        t->RunFrames(3);
    }
    /// The times of the log entries containing `text`.
    std::vector<double> Times(const std::string& text) const {
        std::vector<double> out;
        for (const auto& e : t->log().Entries())
            if (e.text.find(text) != std::string::npos) out.push_back(e.time);
        return out;
    }

    std::unique_ptr<TestRuntime> t;
};

}  // namespace hrtest
