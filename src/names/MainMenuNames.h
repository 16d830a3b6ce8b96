#pragma once
// Object names of the main menu, as scripts, tests and the layout document know them. Its
// store, settings and daily-reward panels are named in MenuPanelNames.h.

namespace MainMenuNames {
inline constexpr char MainMenuCanvas[] = "MainMenuCanvas";
/// The slideshow behind the menu and its two pictures.
inline constexpr char Background[] = "Background";
inline constexpr char BgA[] = "BgA";
inline constexpr char BgB[] = "BgB";
inline constexpr char Logo[] = "Logo";
inline constexpr char CoinsPanel[] = "CoinsPanel";
inline constexpr char CoinsText[] = "CoinsText";
inline constexpr char PlayBtn[] = "PlayBtn";
inline constexpr char RateUsBtn[] = "RateUsBtn";
inline constexpr char MoreAppsBtn[] = "MoreAppsBtn";
/// The music player.
inline constexpr char MusicPlayer[] = "MusicPlayer";
inline constexpr char SongTitle[] = "SongTitle";
inline constexpr char PrevSongBtn[] = "PrevSongBtn";
inline constexpr char NextSongBtn[] = "NextSongBtn";
/// The panels and their openers.
inline constexpr char StorePanel[] = "StorePanel";
inline constexpr char StoreBtn[] = "StoreBtn";
inline constexpr char SettingsPanel[] = "SettingsPanel";
inline constexpr char SettingsBtn[] = "SettingsBtn";
inline constexpr char CloseBtn[] = "CloseBtn";
/// The exit question the back key opens.
inline constexpr char ExitDialog[] = "ExitDialog";
inline constexpr char Message[] = "Message";
inline constexpr char ExitYesBtn[] = "ExitYesBtn";
inline constexpr char ExitNoBtn[] = "ExitNoBtn";
}  // namespace MainMenuNames
