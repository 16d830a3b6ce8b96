/*
 * Connects the game to the platform's runtime and automation. InstallGame registers the scenes,
 * which has to happen before one is loaded. AddGameCommands needs no runtime: its dump parts are
 * lambdas that look up the live objects when they are called, so the registry can be filled before
 * the game starts.
 */
#include "app/Game.h"

#include "ads/mediation/MediationCommands.h"
#include "data/GameDataFileHandler.h"
#include "data/GameDataManager.h"
#include "gameplay/GameplayCommands.h"
#include "menus/Settings.h"
#include "platform/automation/Commands.h"
#include "platform/core/Runtime.h"
#include "platform/locale/Catalogue.h"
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
        // With no current sandbox SDK the part is a JSON null, not an error.
        return sdk ? sdk->Dump() : nlohmann::json();
    });
    // The text size the UI draws at (percent).
    registry.AddDumpPart("textScale", [] { return hr::TextScale::Get().percent(); });
    // The live saved game, as the save file would hold it.
    registry.AddDumpPart("gameData", [] {
        return GameDataFileHandler::ToJson(GameDataManager::Instance().gameData,
                                           GameDataFileHandler::converters);
    });
    // The player's language, as the settings' button picks it ("system" follows the system).
    registry.Add("language", {[](const hr::ScriptLine& l) -> std::string {
                                  // An empty result accepts the line; other text says what is
                                  // wrong with it.
                                  if (l.args.size() == 1 &&
                                      (l.args[0] == "system" || hr::Catalogue::Ships(l.args[0])))
                                      return "";
                                  // Each code is followed by a comma, so "system" completes the
                                  // list: codes en and fr would give "expected one of en, fr,
                                  // system".
                                  std::string codes;
                                  for (std::string_view code : hr::Catalogue::Languages()) {
                                      codes += code;
                                      codes += ", ";
                                  }
                                  return "expected one of " + codes + "system";
                              },
                              [](hr::Runtime&, const hr::ScriptLine& l) {
                                  // args[0] exists because the check above accepts only lines with
                                  // exactly one argument. The word "system" is passed on as an
                                  // empty code.
                                  Settings::ChooseLanguage(l.args[0] == "system" ? "" : l.args[0]);
                                  return hr::CommandResult::Ok();
                              },
                              "language CODE|system"});
    registry.AddDumpPart("language", [] { return hr::Catalogue::Get().language(); });
    hr::AddCalendarCommands(registry);
    hr::AddSandboxMediationCommands(registry);
    hr::AddSandboxRecordCommands(registry);
    hr::AddWorldCommands(registry);
    AddMediationCommands(registry);
    AddGameplayCommands(registry);
}
