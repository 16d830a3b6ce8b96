#pragma once
// The loading screen of a menu screen (main menu, level selection, truck selection): the one
// way these screens start another screen. It shows the loading panel and an MREC, fills the
// bar towards its target over its duration, waits 1 s, and then, unless the screen's remote
// switch reads false, shows the ad-loading notice (which ends in an interstitial) for the
// notice duration before the new scene starts loading. The bar never holds the load up.
//
//   MenuLoadingScreen loader{{.barTarget = 0.9f, .barDuration = 6,
//                             .remoteKey = "level_selection_inter_enabled",
//                             .noticeDuration = 2}};
//   loader.loadingScreen = ...;  loader.loadingBarFg = ...;  // set by the scene builder
//   loader.LoadScene(*this, nextSceneName);                 // from a button
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"

/// What differs between the menu screens' loading screens.
struct MenuLoadingParameters {
    float barTarget = 1;          ///< the fill amount the bar moves to (0..1)
    double barDuration = 3;       ///< seconds the bar takes to get there
    std::string remoteKey;        ///< the remote switch of this screen's interstitial
    double noticeDuration = 1.5;  ///< seconds of the ad-loading notice, and of the wait
};

class MenuLoadingScreen {
  public:
    explicit MenuLoadingScreen(MenuLoadingParameters parameters = {})
        : parameters(std::move(parameters)) {}

    MenuLoadingParameters parameters;
    /// The full-screen loading panel, inactive until a load starts.
    hr::Handle<hr::GameObject> loadingScreen;
    /// The bar; its fill amount is the shown progress.
    hr::Handle<hr::Image> loadingBarFg;
    /// The progress as a whole percentage ("37%"); optional.
    hr::Handle<hr::Text> loadingPercentageText;

    /// Starts loading `sceneName` as a routine on `owner` (the screen component).
    void LoadScene(hr::Component& owner, const std::string& sceneName);
    /// The load itself, for a screen that runs it in its own routine.
    hr::Routine Run(std::string sceneName);

    /// Shows the loading panel over everything else on its canvas (panels added after it
    /// included), so it covers the whole screen and takes every press.
    static void Show(const hr::Handle<hr::GameObject>& loadingScreen);
    /// The destination could not be loaded: hides the loading panel and removes its MREC.
    static void GiveScreenBack(const hr::Handle<hr::GameObject>& loadingScreen);

    /// "37%" for a fill of 0.375: the whole-number part of fill × 100 ("loading.percent").
    static std::string PercentText(float fill);
    /// Shows PercentText(fill) in `text`.
    static void ShowPercent(hr::Text& text, float fill);
};
