#pragma once
// The objects that exist from the first scene on and survive every scene change: the toaster
// (toast and dialog), the screen fader, the connectivity gate with its offline panel, the
// ad-loading notice and the cloud services. Each builder makes one object tree in `scene`; a
// copy made again by a reload of the first scene removes itself when it is created.
#include "platform/core/Scene.h"

/// "Toaster" with the toast "Toast" ("ToastIcon", "ToastText") and the dialog "Dialog"
/// ("DialogTitle", "DialogDescription", "PositiveBtn", "NegativeBtn"), both hidden.
hr::GameObject& BuildToaster(hr::Scene& scene);
/// "FaderCanvas" with the fader image "Fader" (black, hidden).
hr::GameObject& BuildScreenFader(hr::Scene& scene);
/// "AdLoadingNotifier": the ad-loading notice (it makes its own panel "AdLoadingPanel").
hr::GameObject& BuildAdLoadingNotifier(hr::Scene& scene);
/// "CloudServicesManager" with the cloud services manager and the attribution object, which
/// survives with it so that attribution reports reach it for the whole run. Nothing is made
/// when one survives from an earlier load of the first scene (it fetches only once a run).
void BuildCloudServices(hr::Scene& scene);
/// "TovrinAds", "ExtraBannerAd" and "MediationManager": the ad services, placed in the first
/// scene so that they start with the game (the ad service's configuration fetch and adapters
/// are ready before the splash asks for its first banner). Copies made by a reload of the first
/// scene remove themselves, except the ad service that Retry removed on purpose.
void BuildAdServices(hr::Scene& scene);
/// "InternetChecker" with the hidden panel "NetworkNotAvailablePanel" ("RetryBtn", "QuitBtn"),
/// configured from the "CheckInternetConnection" settings.
hr::GameObject& BuildInternetChecker(hr::Scene& scene);
