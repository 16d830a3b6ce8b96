#pragma once
// A level as its file describes it (assets/content/levels/modeM/levelNN.json; the format is
// in docs/gameplay.md). Positions are metres, y up; headings are degrees about y, 0 facing +z.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "gameplay/LevelInfo.h"
#include "platform/core/Math.h"

/// A box: centre, full size and heading.
struct LevelBox {
    hr::Vec3 at;
    hr::Vec3 size{1, 1, 1};
    float heading = 0;
};

/// A place and a heading.
struct LevelPose {
    hr::Vec3 at;
    float heading = 0;
};

/// A gate across the road: its leaves swing open while the truck is inside its volume.
struct LevelGate {
    LevelPose pose;
    float width = 10;
};

/// A wanderer on the navigation mesh, walking to random points of its area.
struct LevelWanderer {
    hr::Vec3 at;
    hr::Vec3 centre;
    float range = 5;
};

/// A general trigger and the events it raises.
struct LevelTrigger {
    LevelBox box;
    std::string tag = "Player";
    bool collision = false;     ///< a solid box reacting to collisions instead of a volume
    bool destroyAfter = false;  ///< fires once
    /// Events: "show:NAME", "hide:NAME" (objects of the level), "log:TEXT".
    std::vector<std::string> onEnter, onExit;
};

struct LevelData {
    std::string objective;
    bool timed = false;
    float minutes = 0;
    int coins = 0;
    float parSeconds = 0;
    LevelPose spawn;
    std::vector<LevelBox> ground, buildings;
    std::optional<LevelPose> trailer;
    std::optional<LevelPose> alignment;
    std::vector<LevelGate> gates;
    std::optional<LevelBox> finish;
    std::vector<LevelBox> failZones, props, spinners;
    std::vector<LevelWanderer> wanderers;
    /// The object spawner's objects (five, one shown by level).
    std::vector<LevelBox> spawner;
    std::vector<LevelTrigger> triggers;
    std::vector<RoutePoint> route;
};

class LevelFile {
  public:
    /// "levels/mode1/level03.json" for mode index 0, level index 2.
    static std::string Name(int modeIndex, int levelIndex);
    /// Reads a level file of the content folder; nothing after one error line when it is
    /// missing, not JSON or not a level.
    static std::optional<LevelData> Load(const std::string& fileName);
    /// Reads a level from its JSON text; throws std::exception naming what is wrong.
    static LevelData Parse(const nlohmann::json& doc);
};
