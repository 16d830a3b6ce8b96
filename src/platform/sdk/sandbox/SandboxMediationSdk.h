#pragma once
// The sandbox mediation SDK. Settings, per format under "sandbox.mediation.interstitial",
// ".rewarded", ".appOpen", ".banner", ".mrec": "fill" (bool), "loadSeconds", "outcomes" (a list
// of "fill"/"fail" played in order, one per load, before "fill" applies), "revenue" (dollars per
// impression), "network" (the network name reported), "placement" (the placement reported) and
// "errorCode" (the code of a failed load); "sandbox.mediation.initSeconds" until the SDK is
// ready. Ad units of the "ENTER_..._HERE" kind never fill. Full-screen ads cover the screen
// through SandboxAdScreen; banner and MREC views are visible once created and pay one
// impression per fill while visible.
#include <map>
#include <string>

#include "platform/core/Math.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/sandbox/SandboxRecords.h"

namespace hr {

class Runtime;

class SandboxMediationSdk : public MediationSdk {
  public:
    explicit SandboxMediationSdk(Runtime& runtime);

    void InitializeSdk() override;

    void LoadInterstitial(const std::string& adUnitId) override;
    bool IsInterstitialReady(const std::string& adUnitId) const override;
    void ShowInterstitial(const std::string& adUnitId) override;
    void LoadRewardedAd(const std::string& adUnitId) override;
    bool IsRewardedAdReady(const std::string& adUnitId) const override;
    void ShowRewardedAd(const std::string& adUnitId) override;
    void LoadAppOpenAd(const std::string& adUnitId) override;
    bool IsAppOpenAdReady(const std::string& adUnitId) const override;
    void ShowAppOpenAd(const std::string& adUnitId) override;

    void CreateBanner(const std::string& adUnitId, AdViewPosition position) override;
    void SetBannerBackgroundColor(const std::string& adUnitId, Color color) override;
    void ShowBanner(const std::string& adUnitId) override;
    void HideBanner(const std::string& adUnitId) override;
    void DestroyBanner(const std::string& adUnitId) override;
    void CreateMRec(const std::string& adUnitId, AdViewPosition position) override;
    void ShowMRec(const std::string& adUnitId) override;
    void HideMRec(const std::string& adUnitId) override;
    void DestroyMRec(const std::string& adUnitId) override;

    /// Presses the visible, filled banner or MREC view; false when there is none.
    bool ClickView(MediationFormat format);

    /// A view as the sandbox holds it, for tests and the dump.
    struct View {
        AdViewPosition position = AdViewPosition::BottomCenter;
        bool visible = true;
        bool filled = false;
        Color background = Color::Clear();
        int generation = 0;
    };
    /// The view of `adUnitId` of a banner or MREC format, or null.
    const View* FindView(MediationFormat format, const std::string& adUnitId) const;
    /// The views that show an ad now (visible and filled), for the window to draw.
    std::vector<std::pair<MediationFormat, View>> ShownViews() const;
    bool initialized() const { return initialized_; }

    /// True for the placeholder ad-unit texts, which never fill.
    static bool IsPlaceholderAdUnit(const std::string& adUnitId);

  private:
    struct FullScreen {
        bool loading = false;
        bool ready = false;
    };
    struct FormatState {
        size_t nextOutcome = 0;
        double lastFailureGameTime = -1;
    };

    const nlohmann::json& FormatSettings(MediationFormat format) const;
    MediationAdInfo AdInfo(MediationFormat format, const std::string& adUnitId) const;
    // Decides the next load of `format`: true to fill; `error` is the code of a failure.
    bool NextLoadFills(MediationFormat format, const std::string& adUnitId,
                       MediationErrorInfo& error);
    double LoadSeconds(MediationFormat format) const;

    void Load(MediationFormat format, const std::string& adUnitId);
    bool IsReady(MediationFormat format, const std::string& adUnitId) const;
    void Show(MediationFormat format, const std::string& adUnitId);

    void CreateView(MediationFormat format, const std::string& adUnitId, AdViewPosition position);
    void LoadView(MediationFormat format, const std::string& adUnitId);
    void SetViewVisible(MediationFormat format, const std::string& adUnitId, bool visible);
    void DestroyView(MediationFormat format, const std::string& adUnitId);

    Runtime& runtime_;
    SandboxTimer timer_;
    bool initializing_ = false;
    bool initialized_ = false;
    std::map<std::pair<MediationFormat, std::string>, FullScreen> fullScreen_;
    std::map<std::pair<MediationFormat, std::string>, View> views_;
    FormatState formats_[kMediationFormatCount];
    int nextGeneration_ = 0;
};

}  // namespace hr
