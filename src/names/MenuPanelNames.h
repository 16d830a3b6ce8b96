#pragma once
// Object names of the panels several menus share (scenes/MenuPanels.h): the store, the
// settings with the driving keys, the daily-reward calendar and its reward panel, as scripts,
// tests and the layout document know them.
#include <string>

#include "names/Numbered.h"

namespace MenuPanelNames {
inline constexpr char Title[] = "Title";
inline constexpr char CloseBtn[] = "CloseBtn";
/// The store.
inline constexpr char StorePanel[] = "StorePanel";
inline constexpr char StoreBtn[] = "StoreBtn";
inline constexpr char CoinsText[] = "CoinsText";
inline constexpr char StoreVideoBtn[] = "StoreVideoBtn";
/// The settings.
inline constexpr char VolumeSlider[] = "VolumeSlider";
inline constexpr char SteeringGroup[] = "SteeringGroup";
inline constexpr char TouchToggle[] = "TouchToggle";
inline constexpr char TiltToggle[] = "TiltToggle";
inline constexpr char SteerToggle[] = "SteerToggle";
inline constexpr char SaveSettingsBtn[] = "SaveSettingsBtn";
inline constexpr char LanguageBtn[] = "LanguageBtn";
inline constexpr char TextSizeBtn[] = "TextSizeBtn";
/// The driving keys: one row per action ("Row_" and the action's name), each with its action
/// and its key button.
inline constexpr char KeysBtn[] = "KeysBtn";
inline constexpr char KeysPanel[] = "KeysPanel";
inline constexpr char Note[] = "Note";
inline constexpr char Action[] = "Action";
inline constexpr char KeyBtn[] = "KeyBtn";
inline constexpr char DefaultsBtn[] = "DefaultsBtn";
inline std::string KeyRow(const std::string& actionName) {
    std::string name = "Row_";
    name += actionName;
    return name;
}
/// The daily-reward calendar: one card per day ("Day1", "Day2", ...).
inline constexpr char DailyRewardBtn[] = "DailyRewardBtn";
inline constexpr char DailyRewardPanel[] = "DailyRewardPanel";
inline constexpr char Days[] = "Days";
inline constexpr char DayText[] = "DayText";
inline constexpr char PrizeText[] = "PrizeText";
inline constexpr char PrizePicture[] = "PrizePicture";
inline constexpr char Claimed[] = "Claimed";
inline constexpr char Today[] = "Today";
inline constexpr char DailyStatusText[] = "DailyStatusText";
inline constexpr char ClaimBtn[] = "ClaimBtn";
inline constexpr char CloseDailyRewardBtn[] = "CloseDailyRewardBtn";
inline std::string Day(int number) {
    return Names::Numbered("Day", number);
}
/// The panel that shows what was won.
inline constexpr char RewardPanel[] = "RewardPanel";
inline constexpr char RewardImage[] = "RewardImage";
inline constexpr char RewardText[] = "RewardText";
inline constexpr char RewardOkBtn[] = "RewardOkBtn";
}  // namespace MenuPanelNames
