#include "shell/SplashScreen.h"

#include "platform/core/Runtime.h"
#include "platform/tween/Tween.h"

void SplashScreen::Start() {
    StartRoutine(Run());
}

hr::Routine SplashScreen::Run() {
    hr::Time::SetTimeScale(1);
    hr::Time::SetTargetFrameRate(60);
    if (fillbar) hr::Tweens::FillAmount(*fillbar, 1, startingDelay).SetEase(hr::Ease::Linear);
    co_await hr::WaitForSeconds(startingDelay);
    // TODO(shell): TovrinAds::Instance().ShowBanner(PlacementName::MainMenu).
    co_await hr::WaitForSeconds(1);
    // TODO(shell): ExtraBannerAd::Instance().ShowBanner().
    co_await hr::WaitForSeconds(1);
    hr::Runtime::Get().LoadScene(nextSceneName);
    // TODO(shell): TovrinAds::Instance().ShowAppOpenAd(), then
    // MediationManager::Instance().SkipNextAppOpenAdShowCall().
}
