/*
 * Builds the main menu's canvas and connects its buttons to a MainMenu component through handles
 * that are tested on each click. Settings fill the slideshow, the music player and the menu's own
 * fields. The store and settings panels are made as hidden shells with little more than a close
 * button. They are returned in MainMenuParts so that their contents can be added later, while the
 * exit dialog is completed here and handed to the menu.
 */
#include "scenes/MainMenuScene.h"

#include "platform/assets/Assets.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "scenes/UiBuilder.h"
#include "shell/BackKeyHandler.h"
#include "shell/BackgroundChanger.h"
#include "shell/MainMenu.h"
#include "shell/MusicManager.h"

namespace {

// Collects the strings of a JSON list in their order. A null value quietly gives an empty result,
// any other non-list gives an empty result and an error, and a non-string entry is logged and
// skipped: ["a", 5, "b"] yields "a" and "b" with one error. `what` is used only in the messages.
std::vector<std::string> Names(const nlohmann::json& list, const std::string& what) {
    std::vector<std::string> out;
    if (!list.is_array()) {
        if (!list.is_null()) hr::Log::Error("Setting " + what + " is not a list of names");
        return out;
    }
    for (const auto& v : list) {
        if (v.is_string())
            out.push_back(v.get<std::string>());
        else
            hr::Log::Error("Setting " + what + " holds an entry that is not a name");
    }
    return out;
}

void BuildSlideshow(hr::GameObject& canvas, const hr::Settings& s) {
    hr::GameObject& bg = canvas.CreateChild("Background");
    auto& changer = bg.AddComponent<BackgroundChanger>();
    // BgA is created before BgB, so BgB lies over it.
    changer.currentImage = &ui::Picture(bg, "BgA", "");
    changer.nextImage = &ui::Picture(bg, "BgB", "");
    for (const std::string& name :
         Names(s.At("BackgroundChanger.bgSprites"), "BackgroundChanger.bgSprites")) {
        hr::Sprite sprite = hr::Assets::GetSprite(name);
        // Pictures that come back empty are dropped, so bgSprites can be shorter than the
        // configured list, or empty.
        if (!sprite.empty()) changer.bgSprites.push_back(sprite);
    }
    changer.changeDelay = s.Get("BackgroundChanger.changeDelay", 2.0);
    changer.fadeDuration = s.Get("BackgroundChanger.fadeDuration", 0.8);
}

// Unlike the slideshow, this keeps empty clips: songs gets one entry for each name that Names
// returns, in the same order.
void BuildMusicPlayer(hr::GameObject& canvas, const hr::Settings& s) {
    hr::GameObject& player = canvas.CreateChild("MusicPlayer");
    // A looping source repeats its clip instead of running out, so moving to another song takes a
    // call such as those of the two buttons below.
    player.AddComponent<hr::AudioSource>().loop = true;
    auto& music = player.AddComponent<MusicManager>();
    // An empty name is an empty entry on purpose; an unknown one is logged and stays empty.
    for (const std::string& name : Names(s.At("MusicManager.songs"), "MusicManager.songs"))
        music.songs.push_back(hr::Assets::GetClip(name));
    music.songTitleText = &ui::Label(player, "SongTitle", "");
    hr::Handle<MusicManager> m(&music);
    ui::Button(player, "PrevSongBtn", "common.previous", [m] {
        if (m) m->PlayPreviousSong();
    });
    ui::Button(player, "NextSongBtn", "common.next", [m] {
        if (m) m->PlayNextSong();
    });
}

}  // namespace

// The returned pointers refer to objects that live in the scene, so they are good only as long as
// those objects. AddMainMenuPanels takes the result and finds the MainMenu and BackKeyHandler
// components on its canvas.
MainMenuParts BuildMainMenuScene(hr::Scene& scene) {
    const hr::Settings& s = scene.runtime().settings();
    MainMenuParts parts;
    hr::GameObject& canvas = ui::Canvas(scene, "MainMenuCanvas");
    parts.canvas = &canvas;
    auto& menu = canvas.AddComponent<MainMenu>();
    menu.nextSceneName = s.Get<std::string>("MainMenu.nextSceneName", "PlayerSelection");
    menu.moreAppsUrl = s.Get<std::string>("MainMenu.moreAppsUrl", "");
    // The fallback is the field's own value, so without the setting storeHost stays as MainMenu
    // initialised it.
    menu.storeHost = s.Get<std::string>("MainMenu.storeHost", menu.storeHost);
    hr::Handle<MainMenu> m(&menu);

    BuildSlideshow(canvas, s);
    ui::Picture(canvas, "Logo", "MenuLogo");
    hr::GameObject& coins = ui::Panel(canvas, "CoinsPanel", "CoinIcon");
    menu.availableCoinsTextInMM = &ui::PlainLabel(coins, "CoinsText", "0");

    ui::Button(canvas, "PlayBtn", "common.play", [m] {
        if (m) m->PlayBtnClick();
    });
    ui::Button(canvas, "RateUsBtn", "menu.rateUs", [m] {
        if (m) m->RateUsBtnClick();
    });
    ui::Button(canvas, "MoreAppsBtn", "menu.moreApps", [m] {
        if (m) m->MoreAppsBtnClick();
    });
    BuildMusicPlayer(canvas, s);

    hr::GameObject& store = ui::Modal(ui::Panel(canvas, "StorePanel", "DialogPanel"));
    // AddMainMenuPanels hands this same text to the Store component, and it leaves the store panel
    // unfilled if the pointer is null.
    menu.availableCoinsTextInStore = &ui::PlainLabel(store, "CoinsText", "0");
    ui::Closer(store, "CloseBtn", "common.close", store);
    store.SetActive(false);
    parts.storePanel = &store;
    ui::Opener(canvas, "StoreBtn", "menu.store", store);

    hr::GameObject& settings = ui::Modal(ui::Panel(canvas, "SettingsPanel", "DialogPanel"));
    ui::Closer(settings, "CloseBtn", "common.close", settings);
    settings.SetActive(false);
    parts.settingsPanel = &settings;
    ui::Opener(canvas, "SettingsBtn", "menu.settings", settings);

    // No opener is made for this dialog; the menu receives a pointer to it below and can show it
    // from its own code.
    hr::GameObject& exit = ui::Modal(ui::Panel(canvas, "ExitDialog", "DialogPanel"));
    ui::Label(exit, "Message", s.Get<std::string>("MainMenu.exitQuestion", ""));
    hr::Button& yes = ui::Button(exit, "ExitYesBtn", "common.yes", [m] {
        if (m) m->ExitGame();
    });
    ui::Picture(yes.gameObject(), "Sign", "SignYes");
    // Closer returns the button it makes, which lets the sign picture become that button's child.
    ui::Picture(ui::Closer(exit, "ExitNoBtn", "common.no", exit).gameObject(), "Sign", "SignNo");
    exit.SetActive(false);
    menu.exitDialog = &exit;

    // Built after the three panels, so it is drawn over them.
    const ui::LoadingScreenParts loading = ui::LoadingScreen(canvas, menu.loading);

    auto& back = canvas.AddComponent<BackKeyHandler>();
    // The entries have empty actions, as these panels need no step of their own on closing.
    // AddMainMenuPanels later appends the daily reward panels to this list.
    back.panels = {{&store, {}}, {&settings, {}}, {&exit, {}}};
    back.onBack = [m] {
        if (m) m->BackKeyHeld();
    };
    back.loadingScreen = loading.loadingScreen;
    return parts;
}
