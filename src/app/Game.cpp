#include "app/Game.h"

#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/sdk/sandbox/SandboxMobileAds.h"
#include "scenes/BuildList.h"

void InstallGame(hr::Runtime& runtime) {
    RegisterBuildList(runtime);
}

void AddGameCommands(hr::CommandRegistry& registry) {
    hr::AddSandboxAdCommands(registry);
    registry.AddDumpPart("mobileAds", [] {
        const auto* sdk = hr::mobileads::SandboxMobileAds::Current();
        return sdk ? sdk->Dump() : nlohmann::json();
    });
}
