/*
 * Registers two script commands and one dump part that let an automated run start the autopilot,
 * check how a level ended and read the level's condition. Each looks up what it needs when it
 * runs, so registering needs no level scene. The commands report a missing level as a failure,
 * while the dump gives null.
 */
#include "gameplay/GameplayCommands.h"

#include "data/GameDataManager.h"
#include "gameplay/AttachTrailor.h"
#include "gameplay/Autopilot.h"
#include "gameplay/GameplayController.h"
#include "platform/core/Runtime.h"
#include "platform/vehicle/VehicleCamera.h"

namespace {

// An empty string accepts the line; other text is the complaint about it.
std::string NoArguments(const hr::ScriptLine& l) {
    return l.args.empty() ? "" : "expected no arguments";
}

}  // namespace

void AddGameplayCommands(hr::CommandRegistry& r) {
    r.Add("drive auto", {NoArguments,
                         [](hr::Runtime&, const hr::ScriptLine&) {
                             return Autopilot::Engage()
                                        ? hr::CommandResult::Ok()
                                        : hr::CommandResult::Fail("no level is being played");
                         },
                         "drive auto"});
    r.Add("expect state",
          {[](const hr::ScriptLine& l) -> std::string {
               // The name is checked here, so a misspelt state is reported as a bad argument and
               // not as a mismatch with the level's state.
               return l.args.size() == 1 && hr::ParseEnumName<GameState>(l.args[0])
                          ? ""
                          : "expected Playing, Won, Failed or Paused";
           },
           [](hr::Runtime&, const hr::ScriptLine& l) {
               const GameplayController* c = GameplayController::Instance.Get();
               if (!c) return hr::CommandResult::Fail("there is no level scene");
               return hr::ParseEnumName<GameState>(l.args[0]) == c->currentGameState()
                          ? hr::CommandResult::Ok()
                          : hr::CommandResult::Fail(std::string("the state is ") +
                                                    GameStateName(c->currentGameState()));
           },
           "expect state Playing|Won|Failed|Paused"});
    r.AddDumpPart("gameplay", [] {
        const GameplayController* c = GameplayController::Instance.Get();
        if (!c) return nlohmann::ordered_json();
        const GameData& d = GameDataManager::Instance().gameData;
        const LevelInfo* level = c->CurrentLevel();
        // The level is null until the controller has finished setting it up, and a level may have
        // no trailer; both cases give trailerCoupled false.
        const AttachTrailor* hitch = level ? level->trailer.Get() : nullptr;
        nlohmann::ordered_json out;
        out["mode"] = d.currentMode;
        out["level"] = d.currentLevel;
        out["state"] = GameStateName(c->currentGameState());
        // An untimed level writes null, which a reader can tell from a timer that has reached 0.
        out["timer"] = c->session().timed() ? nlohmann::ordered_json(c->session().remaining())
                                            : nlohmann::ordered_json();
        out["trailerCoupled"] = hitch && hitch->coupled();
        const hr::VehicleCamera* camera = hr::FindObjectOfType<hr::VehicleCamera>();
        out["camera"] =
            camera ? nlohmann::ordered_json(camera->viewName()) : nlohmann::ordered_json();
        out["stars"] = c->stars();
        return out;
    });
}
