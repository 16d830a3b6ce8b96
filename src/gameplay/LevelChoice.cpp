/*
 * Turns the saved mode, level and truck into the level the scene plays, and clears the scene down
 * to it. FromSave fits the save to the lists, copies the played mode's levels, and only then
 * removes objects and looks for the trailer. The resulting choice is what SpawnTruck and LogEvent
 * work from later, so neither reads the save again.
 */
#include "gameplay/LevelChoice.h"

#include "data/PlayerProgress.h"
#include "gameplay/AttachTrailor.h"
#include "gameplay/GameplayWorld.h"
#include "gameplay/LevelRewards.h"
#include "platform/core/Log.h"

std::optional<LevelChoice> LevelChoice::FromSave(std::vector<GameplayMode>& modes,
                                                 const std::vector<TruckTemplate>& trucks,
                                                 hr::Minimap* minimap) {
    std::vector<int> levelCounts;
    for (const GameplayMode& mode : modes)
        levelCounts.push_back(static_cast<int>(mode.levels.size()));
    // Must run before the save is read below: played() indexes the levels without a check, so the
    // level has to be in range by then.
    LevelRewards::FitToLevels(levelCounts);
    const GameData& saved = PlayerProgress::Data();
    LevelChoice c;
    c.mode = saved.currentMode;
    c.level = saved.currentLevel;
    c.truck = saved.currentPlayer;
    if (c.truck >= 0 && static_cast<size_t>(c.truck) < trucks.size())
        c.truckName = trucks[static_cast<size_t>(c.truck)].name;
    // With two modes, a saved 5 or -1 plays index 1, while c.mode keeps the saved number for the
    // log lines and events. With no modes this gives 0, which the size test below turns down, so
    // the levels stay empty.
    const size_t played = c.mode >= 0 && static_cast<size_t>(c.mode) < modes.size()
                              ? static_cast<size_t>(c.mode)
                              : (modes.empty() ? 0 : modes.size() - 1);
    if (played < modes.size()) c.levels = modes[played].levels;
    // The other modes' level objects are never played in this scene.
    GameplayWorld::RemoveOtherModes(modes, played);
    const std::string mode = std::to_string(c.mode + 1);
    // By now the other modes' objects are already removed, so a caller that gets no choice has to
    // leave the scene.
    if (c.levels.empty()) {
        hr::Log::Error("Gameplay: mode " + mode + " has no levels; back to the level selection");
        return std::nullopt;
    }
    if (!c.played().levelObject) {
        // Its level file could not be read (logged when the scene was built).
        hr::Log::Info("Gameplay: level " + std::to_string(c.level + 1) + " of mode " + mode +
                      " cannot be played; back to the level selection");
        return std::nullopt;
    }
    GameplayWorld::ShowMode(modes, played, minimap);
    GameplayWorld::KeepLevel(c.levels, c.level);
    if (const AttachTrailor* hitch =
            c.played().levelObject->GetComponentInChildren<AttachTrailor>(true))
        if (hitch->trailorRB) c.trailer = &hitch->trailorRB->gameObject();
    return c;
}

// Null for an index outside the list and also for a template that has nothing to instantiate. The
// pointer leads into `trucks` and lasts only as long as that list is unchanged.
const TruckTemplate* LevelChoice::TruckOf(const std::vector<TruckTemplate>& trucks) const {
    if (truck < 0 || static_cast<size_t>(truck) >= trucks.size()) return nullptr;
    const TruckTemplate& t = trucks[static_cast<size_t>(truck)];
    return t.Instantiate ? &t : nullptr;
}

hr::GameObject* LevelChoice::SpawnTruck(const std::vector<TruckTemplate>& trucks,
                                        hr::Minimap* minimap) const {
    const TruckTemplate* t = TruckOf(trucks);
    if (!t) {
        hr::Log::Error("Gameplay: there is no truck template " + std::to_string(truck));
        return nullptr;
    }
    return &GameplayWorld::SpawnTruck(*t, played(), minimap);
}

// Mode and level go out counted from 0, unlike the log lines above, which count from 1.
void LevelChoice::LogEvent(hr::CloudServices& cloud, const std::string& name, double seconds,
                           const std::vector<hr::AnalyticsParameter>& extra) const {
    std::vector<hr::AnalyticsParameter> parameters{
        {"mode", static_cast<double>(mode)},
        {"level", static_cast<double>(level)},
        {"truck", truckName},
        {"seconds", seconds},
    };
    parameters.insert(parameters.end(), extra.begin(), extra.end());
    cloud.LogEvent(name, parameters);
}
