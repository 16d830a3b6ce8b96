#pragma once
// Object names of the level scene that scripts, tests, the layout document and the window use:
// the canvas with the HUD and the level's screens, the truck and its trailer, the cameras.

namespace GameplayNames {
inline constexpr char GameplayController[] = "GameplayController";
inline constexpr char Sounds[] = "Sounds";
inline constexpr char Typing[] = "Typing";
inline constexpr char LevelCompleteSfx[] = "LevelCompleteSfx";
inline constexpr char LevelFailSfx[] = "LevelFailSfx";
inline constexpr char TruckCamera[] = "TruckCamera";
inline constexpr char MinimapCamera[] = "MinimapCamera";
inline constexpr char RouteGuide[] = "RouteGuide";
inline constexpr char RouteArrow[] = "RouteArrow";
/// The player's truck, and a level's trailer (a child of the truck once coupled).
inline constexpr char Truck[] = "Truck";
inline constexpr char Trailer[] = "Trailer";
/// The arrow over a level's drop point, which level files' triggers show ("show:DropArrow").
inline constexpr char DropArrow[] = "DropArrow";

inline constexpr char GameplayCanvas[] = "GameplayCanvas";
/// The HUD.
inline constexpr char HUD[] = "HUD";
inline constexpr char TimerPanel[] = "TimerPanel";
inline constexpr char LevelTimer[] = "LevelTimer";
/// The countdown's warning mark of its last seconds, in the timer panel.
inline constexpr char TimerWarning[] = "TimerWarning";
/// The caption that shows what a meaningful sound says (coupling, a gate, the countdown).
inline constexpr char SoundCaption[] = "SoundCaption";
inline constexpr char CoinsPanel[] = "CoinsPanel";
inline constexpr char CoinsText[] = "CoinsText";
inline constexpr char Minimap[] = "Minimap";
inline constexpr char PauseBtn[] = "PauseBtn";
inline constexpr char ResetTruckBtn[] = "ResetTruckBtn";
inline constexpr char CameraBtn[] = "CameraBtn";
inline constexpr char Speedometer[] = "Speedometer";
inline constexpr char Gear[] = "Gear";
inline constexpr char Reading[] = "Reading";
/// The on-screen controls below HUD/Controls: one panel per scheme, with its pedals, its
/// arrows (touch) or its wheel (steering wheel).
inline constexpr char Controls[] = "Controls";
inline constexpr char TouchControls[] = "TouchControls";
inline constexpr char TiltControls[] = "TiltControls";
inline constexpr char SteerControls[] = "SteerControls";
inline constexpr char AccelBtn[] = "AccelBtn";
inline constexpr char BrakeBtn[] = "BrakeBtn";
inline constexpr char LeftBtn[] = "LeftBtn";
inline constexpr char RightBtn[] = "RightBtn";
inline constexpr char SteeringWheel[] = "SteeringWheel";
/// The objective screen.
inline constexpr char ObjectiveScreen[] = "ObjectiveScreen";
inline constexpr char ObjectiveText[] = "ObjectiveText";
inline constexpr char OK_Btn[] = "OK_Btn";
inline constexpr char Skip_Btn[] = "Skip_Btn";
/// The pause screen.
inline constexpr char PauseScreen[] = "PauseScreen";
inline constexpr char ResumeBtn[] = "ResumeBtn";
inline constexpr char ReplayBtn[] = "ReplayBtn";
inline constexpr char MainMenuBtn[] = "MainMenuBtn";
/// The outcome screens.
inline constexpr char Title[] = "Title";
inline constexpr char CoinsVideoBtn[] = "CoinsVideoBtn";
inline constexpr char LevelCompleteScreen[] = "LevelCompleteScreen";
inline constexpr char Stars[] = "Stars";
inline constexpr char CoinCounter[] = "CoinCounter";
inline constexpr char ParkingReport[] = "ParkingReport";
inline constexpr char ParTime[] = "ParTime";
inline constexpr char StarsNeeded[] = "StarsNeeded";
inline constexpr char Next[] = "Next";
inline constexpr char DoubleCoinsBtn[] = "DoubleCoinsBtn";
inline constexpr char LevelFailedScreen[] = "LevelFailedScreen";
inline constexpr char LevelFailReason[] = "LevelFailReason";
inline constexpr char UnlockLevelBtn[] = "UnlockLevelBtn";
}  // namespace GameplayNames
