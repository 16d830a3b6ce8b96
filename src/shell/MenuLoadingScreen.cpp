/*
 * Covers a menu screen while another scene is being requested. Run keeps the order: panel and
 * MREC, a bar tween that runs on its own, a one-second wait, the notice if the remote switch
 * allows it, and then the load request. The bar therefore shows elapsed time and not load
 * progress. When the load does not start, the panel and the MREC are removed so that the screen
 * can be used again.
 */
#include "shell/MenuLoadingScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/mediation/AdLoadingNotifier.h"
#include "ads/service/TovrinAds.h"
#include "analytics/CloudServicesManager.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/locale/Catalogue.h"
#include "platform/tween/Tween.h"

namespace {
std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", s);
    return text;
}
}  // namespace

void MenuLoadingScreen::LoadScene(hr::Component& owner, const std::string& sceneName) {
    owner.StartRoutine(Run(sceneName));
}

namespace {

// The clamp keeps the number within 0 to 100, so a fill of 1.2 gives 100 and one of -0.5 gives 0.
hr::TextArgs PercentArgs(float fill) {
    // A hair above the value keeps 0.29f (stored as 0.28999999) at 29.
    const double percent = std::floor(std::clamp(static_cast<double>(fill), 0.0, 1.0) * 100 + 1e-4);
    return {{"percent", static_cast<int>(percent)}};
}

}  // namespace

std::string MenuLoadingScreen::PercentText(float fill) {
    return hr::Tr("loading.percent", PercentArgs(fill));
}

void MenuLoadingScreen::ShowPercent(hr::Text& text, float fill) {
    hr::SetText(text, "loading.percent", PercentArgs(fill));
}

hr::Routine MenuLoadingScreen::Run(std::string sceneName) {
    // The waits below count game time, so a scale of 0 left by a paused game would hold the
    // routine at the first of them.
    hr::Time::SetTimeScale(1);
    Show(loadingScreen);
    TovrinStudio::TovrinAds::Instance().ShowMREC(TovrinStudio::PlacementName::MainMenu);
    if (hr::Image* bar = loadingBarFg.Get()) {
        hr::Handle<hr::Text> percent = loadingPercentageText;
        hr::Handle<hr::Image> barHandle = loadingBarFg;
        // The tween is not awaited. With the default parameters the bar needs 3 s, while the load
        // is requested after 1 + 1.5 = 2.5 s, or after 1 s when the switch is off. The update
        // works on its own handle copies and tests them, because the widgets can be gone before
        // the tween ends.
        hr::Tweens::FillAmount(*bar, parameters.barTarget, parameters.barDuration)
            .SetEase(hr::Ease::Linear)
            .OnUpdate([percent, barHandle] {
                if (percent && barHandle) ShowPercent(*percent, barHandle->fillAmount);
            });
    }
    co_await hr::WaitForSeconds(1);
    // Without the remote table, or without this screen's key, the interstitial is on.
    if (CloudServicesManager::IsRemoteSwitchOn(parameters.remoteKey)) {
        hr::Log::Info("Loading screen: the ad-loading notice shows for " +
                      Seconds(parameters.noticeDuration));
        AdLoadingNotifier::Instance().ShowAdLoadingPanelWithAd(
            static_cast<float>(parameters.noticeDuration), false);
        co_await hr::WaitForSeconds(parameters.noticeDuration);
    } else {
        hr::Log::Info("Remote switch " + parameters.remoteKey + " is off: no interstitial");
    }
    hr::Log::Info("Loading scene '" + sceneName + "'");
    // A load that starts is not followed any further: the routine ends here and the panel stays
    // up. A null result means that no scene will replace this one.
    if (!hr::Runtime::Get().LoadSceneAsync(sceneName)) GiveScreenBack(loadingScreen);
}

void MenuLoadingScreen::Show(const hr::Handle<hr::GameObject>& loadingScreen) {
    if (!loadingScreen) return;
    loadingScreen->SetAsLastSibling();
    loadingScreen->SetActive(true);
}

void MenuLoadingScreen::GiveScreenBack(const hr::Handle<hr::GameObject>& loadingScreen) {
    // No destination screen starts to take the loading screen's MREC away: it goes here.
    if (loadingScreen) loadingScreen->SetActive(false);
    // The placement has to be the one Run passed to ShowMREC, and it is removed even when there is
    // no panel.
    TovrinStudio::TovrinAds::Instance().DestroyMREC(TovrinStudio::PlacementName::MainMenu);
}
