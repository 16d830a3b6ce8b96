#pragma once
// Object names of the truck selection (the garage), as scripts, tests and the layout document
// know them. Each truck's model is named after the truck.

namespace PlayerSelectionNames {
inline constexpr char Garage[] = "Garage";
inline constexpr char DropPosition[] = "DropPosition";
inline constexpr char PlayerSelectionCanvas[] = "PlayerSelectionCanvas";
inline constexpr char Background[] = "Background";
inline constexpr char CoinsText[] = "CoinsText";
inline constexpr char CoinsVideoBtn[] = "CoinsVideoBtn";
inline constexpr char BackBtn[] = "BackBtn";
inline constexpr char TruckName[] = "TruckName";
inline constexpr char PriceTag[] = "PriceTag";
inline constexpr char PriceText[] = "PriceText";
inline constexpr char LockedIndicator[] = "LockedIndicator";
/// The bars of the truck's values, each with its label and fill.
inline constexpr char Stats[] = "Stats";
inline constexpr char SpeedBar[] = "SpeedBar";
inline constexpr char BrakesBar[] = "BrakesBar";
inline constexpr char ControlBar[] = "ControlBar";
inline constexpr char Label[] = "Label";
inline constexpr char Fill[] = "Fill";
inline constexpr char PrevTruckBtn[] = "PrevTruckBtn";
inline constexpr char NextTruckBtn[] = "NextTruckBtn";
inline constexpr char BuyBtn[] = "BuyBtn";
inline constexpr char PlayBtn[] = "PlayBtn";
inline constexpr char TryTruckBtn[] = "TryTruckBtn";
/// The not-enough-coins notice.
inline constexpr char NoticeDialog[] = "NoticeDialog";
inline constexpr char NoticeText[] = "NoticeText";
inline constexpr char NoticeOkBtn[] = "NoticeOkBtn";
}  // namespace PlayerSelectionNames
