#include "shell/MenuLoadingScreen.h"

#include <algorithm>
#include <cmath>

#include "ads/service/TovrinAds.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/tween/Tween.h"

void MenuLoadingScreen::LoadScene(hr::Component& owner, const std::string& sceneName) {
    owner.StartRoutine(Run(sceneName));
}

std::string MenuLoadingScreen::PercentText(float fill) {
    // A hair above the value keeps 0.29f (stored as 0.28999999) at 29.
    const double percent = std::floor(std::clamp(static_cast<double>(fill), 0.0, 1.0) * 100 + 1e-4);
    return std::to_string(static_cast<int>(percent)) + "%";
}

std::optional<bool> MenuLoadingScreen::RemoteSwitch(const std::string& /*key*/) {
    // TODO(shell): read CloudServicesManager::remoteConfigData once the analytics land.
    return std::nullopt;
}

hr::Routine MenuLoadingScreen::Run(std::string sceneName) {
    hr::Time::SetTimeScale(1);
    if (loadingScreen) loadingScreen->SetActive(true);
    TovrinStudio::TovrinAds::Instance().ShowMREC(TovrinStudio::PlacementName::MainMenu);
    if (hr::Image* bar = loadingBarFg.Get()) {
        hr::Handle<hr::Text> percent = loadingPercentageText;
        hr::Handle<hr::Image> barHandle = loadingBarFg;
        hr::Tweens::FillAmount(*bar, parameters.barTarget, parameters.barDuration)
            .SetEase(hr::Ease::Linear)
            .OnUpdate([percent, barHandle] {
                if (percent && barHandle) percent->text = PercentText(barHandle->fillAmount);
            });
    }
    co_await hr::WaitForSeconds(1);
    const std::optional<bool> open = RemoteSwitch(parameters.remoteKey);
    if (!open.has_value() || *open) {
        // TODO(shell): AdLoadingNotifier::Instance().ShowAdLoadingPanelWithAd(notice, false).
        co_await hr::WaitForSeconds(parameters.noticeDuration);
    } else {
        hr::Log::Info("Remote switch " + parameters.remoteKey + " is off: no interstitial");
    }
    hr::Log::Info("Loading scene '" + sceneName + "'");
    if (!hr::Runtime::Get().LoadSceneAsync(sceneName)) {
        // The destination does not exist: give the player the screen back.
        if (loadingScreen) loadingScreen->SetActive(false);
    }
}
