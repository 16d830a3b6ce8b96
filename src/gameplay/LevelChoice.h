#pragma once
// The level the scene plays: the saved mode, level and truck, fitted to the level lists, and
// that mode's levels. Making the choice shapes the scene for it: every other mode's and
// level's objects are removed and the mode's scenery and look are shown. It spawns the
// chosen truck and names the level in the analytics events.
#include <optional>
#include <string>
#include <vector>

#include "gameplay/GameplayMode.h"
#include "gameplay/LevelInfo.h"
#include "gameplay/TruckTemplate.h"
#include "platform/minimap/Minimap.h"
#include "platform/sdk/CloudServices.h"

struct LevelChoice {
    int mode = 0;                   ///< the saved mode; one outside the list plays the list's last
    int level = 0;                  ///< the saved level, an index into `levels`
    int truck = 0;                  ///< the saved truck, an index into the truck templates
    std::vector<LevelInfo> levels;  ///< the played mode's levels
    std::string truckName;          ///< the truck template's name; "" when there is none
    /// The trailer the level parks, empty on a level without one. It leaves the level's
    /// hierarchy for the truck's when it couples, so it is taken as the level is chosen.
    hr::Handle<hr::GameObject> trailer;

    /// The saved choice among `modes` (a saved level index or open-level counter outside the
    /// lists corrected and saved first); the scene is shaped for it, with `minimap` set to the
    /// mode's heights. None, with one log line, when the mode has no levels or the level's
    /// file could not be read: the scene cannot be played.
    static std::optional<LevelChoice> FromSave(std::vector<GameplayMode>& modes,
                                               const std::vector<TruckTemplate>& trucks,
                                               hr::Minimap* minimap);
    const LevelInfo& played() const { return levels[static_cast<size_t>(level)]; }
    int levelCount() const { return static_cast<int>(levels.size()); }

    /// A new truck from the chosen one of `trucks` at the level's spawn point, followed by the
    /// camera and, when it has no target yet, by `minimap`; null (and an error line) when
    /// there is no such template.
    hr::GameObject* SpawnTruck(const std::vector<TruckTemplate>& trucks,
                               hr::Minimap* minimap) const;

    /// Logs the analytics event `name` of this level, `seconds` into it, with `extra`
    /// parameters after the level's own.
    void LogEvent(hr::CloudServices& cloud, const std::string& name, double seconds,
                  const std::vector<hr::AnalyticsParameter>& extra = {}) const;

  private:
    const TruckTemplate* TruckOf(const std::vector<TruckTemplate>& trucks) const;
};
