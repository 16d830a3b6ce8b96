#pragma once
// The panels that menu screens open over themselves: the store, the settings and the daily
// prizes (with its reward panel), and the main menu's share of them.
#include "platform/core/GameObject.h"
#include "platform/ui/Widgets.h"
#include "scenes/MainMenuScene.h"

class Store;
class Settings;

/// Makes `panel` the store panel: a Store showing the coins on `coinsText`, and the button
/// "StoreVideoBtn" (coins for a video, the amount of "Store.coinsVideoAmount").
Store& FillStorePanel(hr::GameObject& panel, hr::Text& coinsText);
/// A hidden store panel "StorePanel" under `canvas` with "CoinsText" and "CloseBtn", filled as
/// above, and its opener "StoreBtn" under `openerParent`.
Store& BuildStorePanel(hr::GameObject& canvas, hr::GameObject& openerParent);
/// Makes `panel` the settings panel: "VolumeSlider", the exclusive "TouchToggle",
/// "TiltToggle" and "SteerToggle", and "SaveSettingsBtn" (saves and closes).
Settings& FillSettingsPanel(hr::GameObject& panel);
/// A hidden "DailyRewardPanel" under `canvas`: one card per prize ("Day1" ...), "ClaimBtn",
/// "DailyStatusText" and "CloseDailyRewardBtn"; a claim opens "RewardPanel" ("RewardText",
/// "RewardImage", "RewardOkBtn") and sends "UpdateAvailableCoins" to `messageTarget` (if
/// given), whose MessageReceiver may offer it.
hr::GameObject& BuildDailyRewardPanel(hr::GameObject& canvas, hr::GameObject* messageTarget);
/// The main menu's panels: fills its store and settings panels, adds the daily prizes with
/// their opener "DailyRewardBtn", and lets the menu's coins refresh after a claim. The
/// settings panel is enabled once when the menu starts, so the saved volume applies at once.
void AddMainMenuPanels(const MainMenuParts& parts);
