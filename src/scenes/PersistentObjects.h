#pragma once
// The objects that exist from the first scene on and survive every scene change: the toaster
// (toast and dialog), the screen fader and the connectivity gate with its offline panel. Each
// builder makes one object tree in `scene`; a copy made again by a reload of the first scene
// removes itself when it is created.
#include "platform/core/Scene.h"

/// "Toaster" with the toast "Toast" ("ToastIcon", "ToastText") and the dialog "Dialog"
/// ("DialogTitle", "DialogDescription", "PositiveBtn", "NegativeBtn"), both hidden.
hr::GameObject& BuildToaster(hr::Scene& scene);
/// "FaderCanvas" with the fader image "Fader" (black, hidden).
hr::GameObject& BuildScreenFader(hr::Scene& scene);
/// "InternetChecker" with the hidden panel "NetworkNotAvailablePanel" ("RetryBtn", "QuitBtn"),
/// configured from the "CheckInternetConnection" settings.
hr::GameObject& BuildInternetChecker(hr::Scene& scene);
