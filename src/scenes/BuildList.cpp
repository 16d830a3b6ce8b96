#include "scenes/BuildList.h"

#include "platform/core/Runtime.h"
#include "scenes/MainMenuScene.h"
#include "scenes/SplashScene.h"
#include "scenes/StartupScene.h"

void RegisterBuildList(hr::Runtime& runtime) {
    // Index 0: consent, and the objects that live from the first scene on.
    runtime.RegisterScene("Startup", BuildStartupScene);
    runtime.RegisterScene("Splash", BuildSplashScene);
    runtime.RegisterScene("MainMenu", [](hr::Scene& s) { BuildMainMenuScene(s); });
    // The garage ("PlayerSelection"), "LevelSelection" and the level scene follow.
}
