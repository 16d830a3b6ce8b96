#pragma once
// Object names of what outlives the scenes (made in the start-up scene, scenes/
// PersistentObjects.h): the toaster and its dialog, the fader, the connectivity gate and the
// ad and analytics services, as scripts, tests and the layout document know them.

namespace PersistentNames {
/// The toaster's canvas, its toast and its dialog.
inline constexpr char Toaster[] = "Toaster";
inline constexpr char Toast[] = "Toast";
inline constexpr char ToastIcon[] = "ToastIcon";
inline constexpr char ToastText[] = "ToastText";
inline constexpr char Dialog[] = "Dialog";
inline constexpr char DialogTitle[] = "DialogTitle";
inline constexpr char DialogDescription[] = "DialogDescription";
inline constexpr char PositiveBtn[] = "PositiveBtn";
inline constexpr char NegativeBtn[] = "NegativeBtn";
/// The screen fader.
inline constexpr char FaderCanvas[] = "FaderCanvas";
inline constexpr char Fader[] = "Fader";
/// The connectivity gate and its offline panel.
inline constexpr char InternetChecker[] = "InternetChecker";
inline constexpr char NetworkNotAvailablePanel[] = "NetworkNotAvailablePanel";
inline constexpr char Title[] = "Title";
inline constexpr char Message[] = "Message";
inline constexpr char RetryBtn[] = "RetryBtn";
inline constexpr char QuitBtn[] = "QuitBtn";
/// The services.
inline constexpr char AdLoadingNotifier[] = "AdLoadingNotifier";
inline constexpr char CloudServicesManager[] = "CloudServicesManager";
inline constexpr char TovrinAds[] = "TovrinAds";
inline constexpr char ExtraBannerAd[] = "ExtraBannerAd";
inline constexpr char MediationManager[] = "MediationManager";
}  // namespace PersistentNames
