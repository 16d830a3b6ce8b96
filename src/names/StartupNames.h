#pragma once
// Object names of the start-up scene (the consent screen) and of the splash, as scripts, tests
// and the layout document know them.

namespace StartupNames {
inline constexpr char ConsentCanvas[] = "ConsentCanvas";
inline constexpr char ConsentDialog[] = "ConsentDialog";
inline constexpr char Title[] = "Title";
inline constexpr char Message[] = "Message";
inline constexpr char AcceptBtn[] = "AcceptBtn";
inline constexpr char DeclineBtn[] = "DeclineBtn";
inline constexpr char PrivacyBtn[] = "PrivacyBtn";
}  // namespace StartupNames

namespace SplashNames {
inline constexpr char SplashCanvas[] = "SplashCanvas";
inline constexpr char Logo[] = "Logo";
inline constexpr char Fillbar[] = "Fillbar";
inline constexpr char FillbarFg[] = "FillbarFg";
}  // namespace SplashNames
