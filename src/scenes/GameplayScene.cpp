#include "scenes/GameplayScene.h"

#include <cctype>
#include <map>
#include <optional>

#include "data/ContentReader.h"
#include "gameplay/GameplayController.h"
#include "gameplay/LevelData.h"
#include "platform/assets/Assets.h"
#include "platform/core/Runtime.h"
#include "platform/vehicle/VehicleCamera.h"
#include "scenes/GameplayScreens.h"
#include "scenes/LevelBuilder.h"

namespace {

// A deployment setting may still give an environment its fog: "GameplayController.cityFog" for
// "City", "GameplayController.offroadFog" for "Offroad". It wins over levels.json.
std::optional<hr::Color> FogSetting(const hr::Settings& config, const std::string& environment) {
    if (environment.empty()) return std::nullopt;
    std::string key = environment;
    key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    return ContentReader::ColorOf(config.At("GameplayController." + key + "Fog"));
}

}  // namespace

void BuildGameplayScene(hr::Scene& scene) {
    const hr::Settings& config = hr::Runtime::Get().settings();
    hr::GameObject& root = scene.CreateObject("GameplayController");
    GameplayController& c = root.AddComponent<GameplayController>();
    c.nextSceneName = config.Get<std::string>("GameplayController.nextSceneName", "Gameplay");

    // Each environment is built once, before the levels, and shown by the modes that name it.
    std::map<std::string, hr::Handle<hr::GameObject>> environments;
    std::vector<ModeEntry> entries =
        ContentReader::LoadModes(hr::Assets::ContentDir() + "/levels.json");
    if (entries.size() > static_cast<size_t>(ContentReader::kModeCount))
        entries.resize(ContentReader::kModeCount);
    for (const ModeEntry& entry : entries) {
        GameplayMode& mode = c.modes.emplace_back();
        mode.entry = entry;
        if (const std::optional<hr::Color> fog = FogSetting(config, entry.environment))
            mode.entry.fog = *fog;
        auto [it, added] = environments.try_emplace(entry.environment);
        if (added) it->second = &BuildEnvironment(scene, entry.environment);
        mode.environment = it->second;
    }
    for (size_t m = 0; m < c.modes.size(); ++m) {
        GameplayMode& mode = c.modes[m];
        for (int i = 0; i < mode.entry.levelCount; ++i) {
            const int modeIndex = static_cast<int>(m);
            const std::optional<LevelData> data = LevelFile::Load(LevelFile::Name(modeIndex, i));
            mode.levels.push_back(
                data ? BuildLevel(scene, *data, modeIndex, i, mode.entry.environment)
                     : LevelInfo{});
        }
    }
    for (const TruckEntry& truck :
         ContentReader::LoadTrucks(hr::Assets::ContentDir() + "/trucks.json"))
        c.playersPrefabs.push_back(TruckTemplateFor(truck));

    // As high as the camera behind a coupled trailer, so the uncoupled trailer standing behind
    // the truck at the start does not hide it.
    scene.CreateObject("TruckCamera").AddComponent<hr::VehicleCamera>().height = 7;
    BuildGameplayScreens(scene, c);
}
