/*
 * Builds the contents of the store, settings, driving keys and daily reward panels and binds their
 * widgets to the components that run them. The Fill functions work on a panel that already exists,
 * while the Build functions create one and leave it hidden. AddMainMenuPanels joins them to a
 * finished main menu: it fills the two shells, adds the daily reward and extends the back key's
 * list. A claimed prize travels from DailyReward to the claim handler, which can send a named
 * message that makes the menu refresh its coins.
 */
#include "scenes/MenuPanels.h"

#include "data/ContentReader.h"
#include "menus/DailyRewardClaimHandler.h"
#include "menus/DrivingKeys.h"
#include "menus/Settings.h"
#include "menus/Store.h"
#include "platform/assets/Assets.h"
#include "platform/core/MessageReceiver.h"
#include "platform/core/Runtime.h"
#include "platform/dailyreward/DailyReward.h"
#include "platform/locale/Catalogue.h"
#include "platform/ui/ToggleGroup.h"
#include "scenes/UiBuilder.h"
#include "shell/BackKeyHandler.h"
#include "shell/MainMenu.h"

namespace {

const hr::Settings& Config() {
    return hr::Runtime::Get().settings();
}

// Hides its object when it starts: a panel built active gets its enable notice (and refreshes)
// once, and is hidden before the first frame is drawn.
class HideOnStart : public hr::Component {
  protected:
    void Start() override { gameObject().SetActive(false); }
};

}  // namespace

// Serves both the main menu's ready-made store panel and the one from BuildStorePanel. The coin
// text is a parameter because the panel's maker has already created it.
Store& FillStorePanel(hr::GameObject& panel, hr::Text& coinsText) {
    Store& store = panel.AddComponent<Store>();
    store.availableCoins = &coinsText;
    // One value feeds the caption and the callback: with the default, the label gets amount 200
    // and the click asks for 200. It is a separate setting from the level screen's
    // LevelSelection.coinsVideoAmount, which defaults to 100.
    const int amount = Config().Get("Store.coinsVideoAmount", 200);
    ui::Button(panel, "StoreVideoBtn", "store.videoCoins", {{"amount", amount}},
               [s = hr::Handle<Store>(&store), amount] {
                   if (s) s->WatchAdToGetCoins(amount);
               });
    return store;
}

// The panel is already inactive when FillStorePanel adds the Store component. The caller gets the
// Store back and can reach the coin text through its availableCoins, as the level selection does.
Store& BuildStorePanel(hr::GameObject& canvas, hr::GameObject& openerParent) {
    hr::GameObject& panel = ui::Modal(ui::Panel(canvas, "StorePanel", "StorePanel"));
    ui::Label(panel, "Title", "menu.store");
    hr::Text& coins = ui::PlainLabel(panel, "CoinsText", "0");
    ui::Closer(panel, "CloseBtn", "common.close", panel);
    panel.SetActive(false);
    ui::Opener(openerParent, "StoreBtn", "menu.store", panel);
    return FillStorePanel(panel, coins);
}

namespace {

// The driving keys, a panel over the settings that the "Keys" button opens; built after the
// settings' own widgets, so it is drawn over them.
void BuildKeysPanel(hr::GameObject& settingsPanel) {
    // The button is made before the panel so that the open panel is drawn over it. Its listener
    // can therefore be added only afterwards, once there is a panel to show.
    hr::Button& opener = ui::Button(settingsPanel, "KeysBtn", "keys.title");
    hr::GameObject& panel = ui::Panel(settingsPanel, "KeysPanel", "DialogPanel");
    opener.onClick.AddListener([p = hr::Handle<hr::GameObject>(&panel)] {
        if (p) p->SetActive(true);
    });
    DrivingKeys& keys = panel.AddComponent<DrivingKeys>();
    ui::Label(panel, "Title", "keys.title");
    ui::Label(panel, "Note", "keys.note");
    // The order here is only the order of the rows on screen. The action value, not the row's
    // position, decides where a row's text is stored.
    const struct {
        hr::DrivingAction action;
        const char* label;
    } rows[] = {
        {hr::DrivingAction::Throttle, "keys.throttle"},   {hr::DrivingAction::Brake, "keys.brake"},
        {hr::DrivingAction::Left, "keys.left"},           {hr::DrivingAction::Right, "keys.right"},
        {hr::DrivingAction::Handbrake, "keys.handbrake"},
    };
    for (const auto& r : rows) {
        hr::GameObject& row =
            panel.CreateChild(std::string("Row_") + hr::KeyBindings::ActionName(r.action));
        ui::Label(row, "Action", r.label);
        hr::Button& button =
            ui::Button(row, "KeyBtn", "", [k = hr::Handle<DrivingKeys>(&keys), a = r.action] {
                if (k) k->Rebind(a);
            });
        // The button is built with an empty label and its text child is fetched to hold the key's
        // name. The next line dereferences the result, so this relies on ui::Button making a text
        // child even for an empty label.
        hr::Text* keyText = button.gameObject().GetComponentInChildren<hr::Text>(true);
        hr::SetPlainText(*keyText, DrivingKeys::RowText(r.action));
        // keyTexts is indexed by the action's numeric value, so it needs a slot for every action
        // listed in the rows.
        keys.keyTexts[static_cast<size_t>(r.action)] = keyText;
    }
    ui::Button(panel, "DefaultsBtn", "keys.defaults", [k = hr::Handle<DrivingKeys>(&keys)] {
        if (k) k->ResetKeys();
    });
    ui::Closer(panel, "CloseBtn", "common.close", panel);
    panel.SetActive(false);
}

}  // namespace

// Expects a panel that already has its frame and close button. The Settings component is added
// first because the widget callbacks need its handle, and the pointers it works through are filled
// in as the widgets are made.
Settings& FillSettingsPanel(hr::GameObject& panel) {
    Settings& settings = panel.AddComponent<Settings>();
    hr::Handle<Settings> self(&settings);

    hr::GameObject& volume = panel.CreateChild("VolumeSlider");
    hr::Slider& slider = volume.AddComponent<hr::Slider>();
    // The range is set before the listener is added, so these assignments cannot call into
    // Settings while masterVolume is still unset. The listener ignores the value it is given, as
    // Settings has the slider itself.
    slider.minValue = Config().Get("Settings.volumeMinValue", 0.0f);
    slider.maxValue = Config().Get("Settings.volumeMaxValue", 1.0f);
    slider.onValueChanged.AddListener([self](float) {
        if (self) self->SetMasterVolFromSlider();
    });
    ui::Label(volume, "Text", "settings.volume");
    settings.masterVolume = &slider;

    hr::GameObject& steering = panel.CreateChild("SteeringGroup");
    hr::ToggleGroup& group = steering.AddComponent<hr::ToggleGroup>();
    // Makes one steering choice: a labelled toggle in the shared group that runs the given
    // Settings method. The caller stores the returned handle in the field that matches that
    // method.
    auto toggle = [&](const char* name, const char* label, void (Settings::*op)()) {
        hr::GameObject& o = steering.CreateChild(name);
        hr::Toggle& t = o.AddComponent<hr::Toggle>();
        ui::Label(o, "Text", label);
        group.Register(t);
        // Only switching on counts. When the player goes from touch to tilt, a notice that touch
        // went off does nothing and the tilt notice calls ToggleTiltControl.
        t.onValueChanged.AddListener([self, op](bool on) {
            if (on && self) ((*self).*op)();
        });
        return hr::Handle<hr::Toggle>(&t);
    };
    settings.mobileTouchSteer =
        toggle("TouchToggle", "settings.steer.buttons", &Settings::ToggleTouchControl);
    settings.mobileTiltSteer =
        toggle("TiltToggle", "settings.steer.tilt", &Settings::ToggleTiltControl);
    settings.mobileSteeringSteer =
        toggle("SteerToggle", "settings.steer.wheel", &Settings::ToggleSteeringControl);

    // Its label is the settings' to write (Settings.UpdateUI).
    hr::Button& language = ui::Button(panel, "LanguageBtn", "", [self] {
        if (self) self->NextLanguage();
    });
    settings.languageText = language.gameObject().GetComponentInChildren<hr::Text>(true);
    hr::Button& textSize = ui::Button(panel, "TextSizeBtn", "", [self] {
        if (self) self->NextTextSize();
    });
    settings.textSizeLabel = textSize.gameObject().GetComponentInChildren<hr::Text>(true);

    // Saving also closes the panel, so the callback needs a second handle. The settings are saved
    // first, while the panel is still active, and each handle is tested on its own.
    hr::Handle<hr::GameObject> panelHandle(&panel);
    ui::Button(panel, "SaveSettingsBtn", "settings.save", [self, panelHandle] {
        if (self) self->SaveSettings();
        if (panelHandle) panelHandle->SetActive(false);
    });
    BuildKeysPanel(panel);
    return settings;
}

// Creates two sibling panels under the canvas: the calendar, which is returned, and the reward
// panel, reachable through the handler's rewardPanel. A null messageTarget is allowed and leaves
// the handler without a target or message name.
hr::GameObject& BuildDailyRewardPanel(hr::GameObject& canvas, hr::GameObject* messageTarget) {
    hr::GameObject& panel = ui::Modal(ui::Panel(canvas, "DailyRewardPanel", "DailyRewardPanel"));
    hr::DailyReward& reward = panel.AddComponent<hr::DailyReward>();
    reward.prefsKey = Config().Get<std::string>("DailyReward.prefsKey", "DailyReward");
    reward.prizes = ContentReader::LoadPrizes(hr::Assets::ContentDir() + "/prizes.json");
    // Up to here a prize's picture serves as a name to look up; it is replaced by the sprite
    // loaded under that name.
    for (hr::DailyPrize& p : reward.prizes)
        p.picture = hr::Assets::GetSprite(p.picture.name);
    ui::Label(panel, "Title", "daily.title");
    hr::GameObject& cards = panel.CreateChild("Days");
    // Each prize gets one card, pushed in the same order, so cards[i] shows prizes[i] and the
    // object name counts from 1: prizes[0] is on "Day1". An empty prize list gives a calendar
    // without cards.
    for (size_t i = 0; i < reward.prizes.size(); ++i) {
        hr::GameObject& card = ui::Panel(cards, "Day" + std::to_string(i + 1), "DayCard");
        hr::DailyRewardCard c;
        c.card = &card;
        c.dayText = &ui::Label(card, "DayText", "");
        c.prizeText = &ui::Label(card, "PrizeText", "");
        c.picture = &ui::Picture(card, "PrizePicture", "");
        c.claimedMark = &ui::Panel(card, "Claimed", "DayClaimedMark");
        c.todayMark = &ui::Panel(card, "Today", "DayTodayMark");
        reward.cards.push_back(c);
    }
    reward.statusText = &ui::Label(panel, "DailyStatusText", "");
    reward.claimButton = &ui::Button(panel, "ClaimBtn", "daily.claim", [r = hr::Handle(&reward)] {
        if (r) r->Claim();
    });
    ui::Closer(panel, "CloseDailyRewardBtn", "common.close", panel);
    panel.SetActive(false);

    // The reward panel shows over the calendar once a prize was claimed.
    hr::GameObject& won = ui::Modal(ui::Panel(canvas, "RewardPanel", "RewardPanel"));
    DailyRewardClaimHandler& handler = panel.AddComponent<DailyRewardClaimHandler>();
    handler.dailyReward = &reward;
    handler.rewardPanel = &won;
    handler.rewardImage = &ui::Picture(won, "RewardImage", "");
    handler.rewardText = &ui::Label(won, "RewardText", "");
    ui::Closer(won, "RewardOkBtn", "common.ok", won);
    won.SetActive(false);
    // Only the info part of each truck is kept, in the order LoadTrucks returns, so a truck's
    // index stays the same as in that list.
    for (const TruckEntry& t : ContentReader::LoadTrucks(hr::Assets::ContentDir() + "/trucks.json"))
        handler.trucks.push_back(t.info);
    // The message name must match the operation that AddMainMenuPanels registers on its receiver,
    // letter for letter, or the coin text would not be refreshed by a claim.
    if (messageTarget) {
        handler.messageTarget = messageTarget;
        handler.messageName = "UpdateAvailableCoins";
    }
    reward.onClaim.AddListener([h = hr::Handle(&handler)](int day) {
        if (h) h->OnPrizeClaimed(day);
    });
    return panel;
}

// Takes the result of BuildMainMenuScene. The canvas pointer must be set, while a missing panel or
// MainMenu component just skips its part. It should run once per menu, since a second call would
// add the components and buttons again.
void AddMainMenuPanels(const MainMenuParts& parts) {
    hr::GameObject& canvas = *parts.canvas;
    MainMenu* menu = canvas.GetComponent<MainMenu>();
    if (parts.storePanel && menu && menu->availableCoinsTextInStore)
        FillStorePanel(*parts.storePanel, *menu->availableCoinsTextInStore);
    if (parts.settingsPanel) {
        FillSettingsPanel(*parts.settingsPanel);
        // The panel arrives hidden. It is switched on only after filling, so that Settings has its
        // widget pointers when it is enabled, and HideOnStart then hides it again.
        parts.settingsPanel->SetActive(true);
        parts.settingsPanel->AddComponent<HideOnStart>();
    }
    if (menu) {
        // The receiver sits on the canvas because the canvas is passed as the daily panel's
        // message target below.
        auto& receiver = canvas.AddComponent<hr::MessageReceiver>();
        receiver.operations["UpdateAvailableCoins"] = [m = hr::Handle<MainMenu>(menu)] {
            if (m) m->UpdateAvailableCoins();
        };
    }
    // The opener comes first, so the open panel is drawn over it.
    hr::Button& opener = ui::Button(canvas, "DailyRewardBtn", "daily.open");
    hr::GameObject& daily = BuildDailyRewardPanel(canvas, &canvas);
    opener.onClick.AddListener([panel = hr::Handle<hr::GameObject>(&daily)] {
        if (panel) panel->SetActive(true);
    });
    // The reward panel is appended after the calendar it covers, matching the order in which the
    // two are drawn. Without a BackKeyHandler on the canvas, both panels still work through their
    // own close buttons.
    if (auto* back = canvas.GetComponent<BackKeyHandler>()) {
        back->panels.push_back({&daily, {}});
        if (auto* handler = daily.GetComponent<DailyRewardClaimHandler>())
            back->panels.push_back({handler->rewardPanel, {}});
    }
}
