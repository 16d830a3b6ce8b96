#pragma once
// Object names of the level selection, as scripts, tests and the layout document know them:
// the mode panel with one button per mode ("Mode1Btn", ...), the level panel with one list per
// mode ("Mode1Levels", ...) of level cards ("Level1", ...).
#include <string>

#include "names/Numbered.h"

namespace LevelSelectionNames {
inline constexpr char LevelSelectionCanvas[] = "LevelSelectionCanvas";
inline constexpr char Background[] = "Background";
inline constexpr char CoinsText[] = "CoinsText";
inline constexpr char CoinsVideoBtn[] = "CoinsVideoBtn";
/// The mode panel.
inline constexpr char ModeSelectionPanel[] = "ModeSelectionPanel";
inline constexpr char Title[] = "Title";
inline constexpr char BackBtn[] = "BackBtn";
/// The level panel.
inline constexpr char LevelSelectionPannel[] = "LevelSelectionPannel";
inline constexpr char ModesBackBtn[] = "ModesBackBtn";
/// A level card's parts: the first mode's frame, thumbnail, lock, status plate and its text;
/// the second mode's open marker and play mark; both modes' label and stars.
inline constexpr char Frame[] = "Frame";
inline constexpr char Thumbnail[] = "Thumbnail";
inline constexpr char Lock[] = "Lock";
inline constexpr char StatusPlate[] = "StatusPlate";
inline constexpr char StatusText[] = "StatusText";
inline constexpr char OpenMarker[] = "OpenMarker";
inline constexpr char PlayMark[] = "PlayMark";
inline constexpr char Label[] = "Label";
inline constexpr char Stars[] = "Stars";

/// The button of mode `number` (1 the first).
inline std::string ModeBtn(int number) {
    return Names::Numbered("Mode", number, "Btn");
}
/// The level list of mode `number`.
inline std::string ModeLevels(int number) {
    return Names::Numbered("Mode", number, "Levels");
}
/// The card of level `number` (1 the first) in its mode's list.
inline std::string Level(int number) {
    return Names::Numbered("Level", number);
}
}  // namespace LevelSelectionNames
