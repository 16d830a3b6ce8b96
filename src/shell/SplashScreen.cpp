#include "shell/SplashScreen.h"

#include "ads/service/ExtraBannerAd.h"
#include "ads/service/TovrinAds.h"
#include "platform/core/Log.h"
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
    hr::Log::Info("Splash: the main-menu banner is requested");
    TovrinStudio::TovrinAds::Instance().ShowBanner(TovrinStudio::PlacementName::MainMenu);
    co_await hr::WaitForSeconds(1);
    hr::Log::Info("Splash: the extra banner is requested");
    TovrinStudio::ExtraBannerAd::Instance().ShowBanner();
    co_await hr::WaitForSeconds(1);
    hr::Runtime::Get().LoadScene(nextSceneName);
    hr::Log::Info("Splash: the app-open ad of the start is requested");
    TovrinStudio::TovrinAds::Instance().ShowAppOpenAd();
    // TODO(shell): MediationManager::Instance().SkipNextAppOpenAdShowCall() once it lands.
}
