// The part of the test runtime that boots the game; linked only into the tests of the game.
#include "app/Game.h"
#include "support/TestRuntime.h"

namespace hrtest {

void TestRuntime::BootGame(const nlohmann::json& settingsOverlay) {
    Boot(settingsOverlay);
    InstallGame(rt());
    rt().LoadScene(0);
}

void TestRuntime::VisitEveryScreen() {
    for (const char* scene :
         {"Startup", "Splash", "MainMenu", "PlayerSelection", "LevelSelection", "Gameplay"}) {
        rt().LoadScene(scene);
        RunFrames(2);
        EXPECT_EQ(rt().ActiveScene().name(), scene);
    }
}

}  // namespace hrtest
