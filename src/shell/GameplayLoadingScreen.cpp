/*
 * Runs a scene load behind the loading panel, as a routine on the caller's component. The panel
 * and the MREC go up before the load is requested, and the bar then follows the load's own
 * progress frame by frame. A load that does not start takes both down again.
 */
#include "shell/GameplayLoadingScreen.h"

#include "ads/service/TovrinAds.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "shell/MenuLoadingScreen.h"

void GameplayLoadingScreen::LoadScene(hr::Component& owner, const std::string& sceneName) {
    owner.StartRoutine(Run(sceneName));
}

hr::Routine GameplayLoadingScreen::Run(std::string sceneName) {
    hr::Time::SetTimeScale(1);
    MenuLoadingScreen::Show(loadingScreen);
    TovrinStudio::TovrinAds::Instance().ShowMREC(TovrinStudio::PlacementName::MainMenu);
    hr::Log::Info("Loading scene '" + sceneName + "'");
    const auto load = hr::Runtime::Get().LoadSceneAsync(sceneName);
    if (!load) {
        MenuLoadingScreen::GiveScreenBack(loadingScreen);
        co_return;
    }
    while (!load->isDone()) {
        const float progress = static_cast<float>(load->progress());
        // The handles are tested on every pass, since a widget can go while the routine is
        // suspended.
        if (loadingBarFg) loadingBarFg->fillAmount = progress;
        if (loadingPercentageText) MenuLoadingScreen::ShowPercent(*loadingPercentageText, progress);
        co_await hr::NextFrame();
    }
}
