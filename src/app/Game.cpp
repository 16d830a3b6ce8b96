#include "app/Game.h"

#include "ads/mediation/MediationCommands.h"
#include "data/GameDataFileHandler.h"
#include "data/GameDataManager.h"
#include "gameplay/GameplayCommands.h"
#include "platform/automation/Commands.h"
#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxMobileAds.h"
#include "platform/ui/TextScale.h"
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
    // The text size the UI draws at (percent).
    registry.AddDumpPart("textScale", [] { return hr::TextScale::Get().percent(); });
    // The live saved game, as the save file would hold it.
    registry.AddDumpPart("gameData", [] {
        return GameDataFileHandler::ToJson(GameDataManager::Instance().gameData,
                                           GameDataFileHandler::converters);
    });
    hr::AddCalendarCommands(registry);
    hr::AddSandboxMediationCommands(registry);
    hr::AddSandboxRecordCommands(registry);
    hr::AddWorldCommands(registry);
    AddMediationCommands(registry);
    AddGameplayCommands(registry);
}
