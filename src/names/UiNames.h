#pragma once
// Names of the pieces every canvas's builder makes alike (scenes/UiBuilder.h): a button's label
// and the loading screen. Scripts, tests and the layout document use them.

namespace UiNames {
/// A button's label, its child.
inline constexpr char Text[] = "Text";
/// The shape beside a button's label that tells it apart without its colour (a tick, a cross).
inline constexpr char Sign[] = "Sign";
/// The loading screen of a canvas: its panel, its bar, the bar's fill and the percentage.
inline constexpr char LoadingScreen[] = "LoadingScreen";
inline constexpr char LoadingBar[] = "LoadingBar";
inline constexpr char LoadingBarFg[] = "LoadingBarFg";
inline constexpr char LoadingText[] = "LoadingText";
}  // namespace UiNames
