#pragma once
// The main-menu scene. Other screens' panels hang under the parts made here: the store panel
// "StorePanel" and the settings panel "SettingsPanel" (both hidden, each with its "CloseBtn";
// the store's coin text "CoinsText" is the menu's second coin text).
#include "platform/core/Scene.h"

struct MainMenuParts {
    hr::GameObject* canvas = nullptr;
    hr::GameObject* storePanel = nullptr;
    hr::GameObject* settingsPanel = nullptr;
};

/// Builds the main menu from the "MainMenu", "MusicManager" and "BackgroundChanger" settings.
MainMenuParts BuildMainMenuScene(hr::Scene& scene);
