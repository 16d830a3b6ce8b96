/*
 * Runs the start-up as one timed routine begun in Start. Each wait spaces out the next request,
 * and the scene load comes after the last one. With the default delay of 2 s the load is asked for
 * about 4 s in.
 */
#include "shell/SplashScreen.h"

#include "ads/mediation/MediationManager.h"
#include "ads/service/ExtraBannerAd.h"
#include "ads/service/TovrinAds.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/tween/Tween.h"

void SplashScreen::Start() {
    StartRoutine(Run());
}

hr::Routine SplashScreen::Run() {
    // The bar and the waits run on game time, so the scale is set before either begins.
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
    hr::Log::Info("Splash: loading scene '" + nextSceneName + "'");
    // No wait follows this call, so the app-open request and the skip are made in the same routine
    // step as the load.
    hr::Runtime::Get().LoadScene(nextSceneName);
    hr::Log::Info("Splash: the app-open ad of the start is requested");
    TovrinStudio::TovrinAds::Instance().ShowAppOpenAd();
    // The start's app-open ad came from the ad service: the mediation manager shows none when
    // the player comes back from it.
    TovrinStudio::MediationManager::Instance().SkipNextAppOpenAdShowCall();
    hr::Log::Info("Splash: the mediation manager skips its next app-open ad");
}
