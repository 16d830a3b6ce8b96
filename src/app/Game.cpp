#include "app/Game.h"

#include "platform/core/Runtime.h"
#include "platform/device/Calendar.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "scenes/BuildList.h"

void InstallGame(hr::Runtime& runtime) {
    RegisterBuildList(runtime);
}

void AddGameCommands(hr::CommandRegistry& registry) {
    hr::AddSandboxAdCommands(registry);
    hr::AddCalendarCommands(registry);
}
