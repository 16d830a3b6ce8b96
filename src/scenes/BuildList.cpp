#include "scenes/BuildList.h"

#include "platform/core/Runtime.h"
#include "scenes/GameplayScene.h"
#include "scenes/LevelSelectionScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/MenuPanels.h"
#include "scenes/PhysicsYardScene.h"
#include "scenes/PlayerSelectionScene.h"
#include "scenes/SplashScene.h"
#include "scenes/StartupScene.h"

void RegisterBuildList(hr::Runtime& runtime) {
    // Index 0: consent, and the objects that live from the first scene on.
    runtime.RegisterScene("Startup", BuildStartupScene);
    runtime.RegisterScene("Splash", BuildSplashScene);
    runtime.RegisterScene("MainMenu",
                          [](hr::Scene& s) { AddMainMenuPanels(BuildMainMenuScene(s)); });
    runtime.RegisterScene("PlayerSelection", BuildPlayerSelectionScene);
    runtime.RegisterScene("LevelSelection", BuildLevelSelectionScene);
    runtime.RegisterScene("Gameplay", BuildGameplayScene);
    // QA and benchmarks only (`scene PhysicsYard`); no menu leads there.
    runtime.RegisterScene("PhysicsYard", BuildPhysicsYardScene);
}
