#pragma once
// What covers the screen while a sandbox full-screen ad shows, shared by every sandbox ad SDK.
// As on a phone, the application gets its pause notice when the ad appears and its resume
// notice when it closes. An ad ends by itself after "sandbox.adSeconds" of real time (default
// 5) with its reward earned; automation ends it sooner ("ad finish", "ad close").
#include <functional>
#include <string>

namespace hr {

class Runtime;

enum class SandboxAdKind { None, Interstitial, Rewarded, AppOpen };

/// "NONE", "interstitial", "rewarded", "appopen".
const char* SandboxAdKindText(SandboxAdKind kind);

struct SandboxAdCallbacks {
    std::function<void()> onReward;   ///< rewarded ads: the reward was earned (runs first)
    std::function<void()> onClosed;   ///< the ad left the screen
    std::function<void()> onClicked;  ///< the player pressed the ad
};

class SandboxAdScreen {
  public:
    explicit SandboxAdScreen(Runtime& runtime);
    ~SandboxAdScreen();

    static SandboxAdScreen& Get();

    /// Covers the screen with an ad of `network`. False when another ad already covers it
    /// (the caller reports a failure to present).
    bool Show(SandboxAdKind kind, const std::string& network, SandboxAdCallbacks callbacks);
    /// Ends the ad now with its reward earned (a rewarded ad watched to the end).
    bool Finish();
    /// Closes the ad early: no reward.
    bool Close();
    /// Presses the ad on screen.
    bool Click();
    SandboxAdKind Covering() const { return kind_; }
    const std::string& CoveringNetwork() const { return network_; }
    /// Real seconds the covering ad has shown, and how long it shows before it ends by itself.
    double ShownFor() const { return shownFor_; }
    double Length() const;

  private:
    void End(bool rewarded);

    Runtime& runtime_;
    int hook_ = 0;
    SandboxAdKind kind_ = SandboxAdKind::None;
    std::string network_;
    SandboxAdCallbacks callbacks_;
    double shownFor_ = 0;
};

}  // namespace hr
