#pragma once
// The main menu: the hub the start-up leads to. It fades in, shows the coins on the menu and
// on its store panel, starts the game through its loading screen, opens the store page and
// the makers' other apps, and asks before quitting when the back key is held.
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"
#include "shell/MenuLoadingScreen.h"

class MainMenu : public hr::Component {
  public:
    /// The loading screen's bar target, duration, remote switch and notice on this screen.
    static MenuLoadingParameters LoadingParameters() {
        return {1.0f, 3, "main_menu_inter_enabled", 1.5};
    }

    /// The scene the Play button loads.
    std::string nextSceneName;
    std::string moreAppsUrl;
    /// The web host of the app store's page for RateUsBtnClick (a setting).
    std::string storeHost = "https://play.google.com";
    hr::Handle<hr::GameObject> exitDialog;
    /// The loading screen (its loadingScreen, loadingBarFg, loadingPercentageText).
    MenuLoadingScreen loading{LoadingParameters()};
    hr::Handle<hr::Text> availableCoinsTextInMM;
    hr::Handle<hr::Text> availableCoinsTextInStore;

    void PlayBtnClick();
    void RateUsBtnClick();
    void MoreAppsBtnClick();
    void ExitGame();
    /// The ad-loading notice with an interstitial, 1.5 s.
    void ShowInterstitial();
    void UpdateAvailableCoins();
    /// The back key is held and no other panel or dialog is open (the screen's BackKeyHandler
    /// tells): opens the exit dialog, if hidden, with the ad-loading notice.
    void BackKeyHeld();
    /// Starts the loading-screen load of `sceneName`.
    void LoadScene(const std::string& sceneName);

    /// The store page of the application `identifier` on `host`.
    static std::string StorePageUrl(const std::string& host, const std::string& identifier);

  protected:
    void Start() override;
    void Update() override;
};
