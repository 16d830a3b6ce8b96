/*
 * Runs the main menu: its buttons load the next scene, open web pages or quit, and each update
 * refreshes the coin counts. Start clears away the loading ad and requests a rewarded video in
 * advance. Scene loads go through the shared loading screen, with this component as the owner.
 */
#include "shell/MainMenu.h"

#include "ads/mediation/AdLoadingNotifier.h"
#include "ads/service/TovrinAds.h"
#include "data/GameDataManager.h"
#include "platform/device/Device.h"
#include "shell/ScreenFader.h"

namespace {
// Percent-encodes everything but the unreserved characters, so an identifier can never add
// query parameters or change the address.
std::string QueryValue(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const char ch : value) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127.
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            // High four bits first, then the low four: '&' is 0x26 and becomes "%26".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
}  // namespace

std::string MainMenu::StorePageUrl(const std::string& host, const std::string& identifier) {
    // Only the identifier is encoded; the host goes in as it is. An identifier such as
    // com.example.app comes out unchanged, since letters and dots are unreserved.
    return host + "/store/apps/details?id=" + QueryValue(identifier);
}

void MainMenu::Start() {
    if (ScreenFader::Instance) ScreenFader::Instance->DoFade(1, 0, 1, nullptr, true);
    // Takes down the MREC that the level's loading screen shows under this same placement.
    TovrinStudio::TovrinAds::Instance().DestroyMREC(TovrinStudio::PlacementName::MainMenu);
    TovrinStudio::TovrinAds::Instance().LoadRewardedVideo();
}

void MainMenu::Update() {
    // Refreshing on each update means a purchase or reward shows up without anyone having to
    // notify the menu.
    UpdateAvailableCoins();
}

void MainMenu::BackKeyHeld() {
    // The key can be held over many updates; once the dialog is open this returns early, so one
    // press asks for one interstitial.
    if (!exitDialog || exitDialog->activeInHierarchy()) return;
    exitDialog->SetActive(true);
    ShowInterstitial();
}

void MainMenu::PlayBtnClick() {
    LoadScene(nextSceneName);
}

void MainMenu::LoadScene(const std::string& sceneName) {
    loading.LoadScene(*this, sceneName);
}

void MainMenu::RateUsBtnClick() {
    hr::Device::OpenURL(StorePageUrl(storeHost, hr::Device::Identifier()));
}

void MainMenu::MoreAppsBtnClick() {
    hr::Device::OpenURL(moreAppsUrl);
}

void MainMenu::ExitGame() {
    hr::Device::Quit();
}

void MainMenu::ShowInterstitial() {
    AdLoadingNotifier::Instance().ShowAdLoadingPanelWithAd(1.5f, false);
}

void MainMenu::UpdateAvailableCoins() {
    // Read once, so the menu and the store show the same amount; either label may be absent.
    const std::string coins = std::to_string(GameDataManager::Instance().gameData.coins);
    if (availableCoinsTextInMM) availableCoinsTextInMM->text = coins;
    if (availableCoinsTextInStore) availableCoinsTextInStore->text = coins;
}
