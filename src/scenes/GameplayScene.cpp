#include "scenes/GameplayScene.h"

#include "data/ContentReader.h"
#include "gameplay/GameplayController.h"
#include "gameplay/LevelData.h"
#include "platform/assets/Assets.h"
#include "platform/core/Runtime.h"
#include "platform/vehicle/VehicleCamera.h"
#include "scenes/GameplayScreens.h"
#include "scenes/LevelBuilder.h"

namespace {

hr::Color ColorSetting(const hr::Settings& config, const std::string& key, hr::Color fallback) {
    const nlohmann::json& v = config.At(key);
    if (!v.is_array() || v.size() != 4) return fallback;
    for (const auto& c : v)
        if (!c.is_number()) return fallback;
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
}

}  // namespace

void BuildGameplayScene(hr::Scene& scene) {
    const hr::Settings& config = hr::Runtime::Get().settings();
    hr::GameObject& root = scene.CreateObject("GameplayController");
    GameplayController& c = root.AddComponent<GameplayController>();
    c.nextSceneName = config.Get<std::string>("GameplayController.nextSceneName", "Gameplay");
    c.cityFog = ColorSetting(config, "GameplayController.cityFog", {0.72f, 0.78f, 0.86f, 1});
    c.offroadFog = ColorSetting(config, "GameplayController.offroadFog", {0.80f, 0.72f, 0.58f, 1});
    c.city = &BuildEnvironment(scene, "City");
    c.offroad = &BuildEnvironment(scene, "Offroad");

    const std::vector<ModeEntry> modes =
        ContentReader::LoadModes(hr::Assets::ContentDir() + "/levels.json");
    for (int m = 0; m < 2 && m < static_cast<int>(modes.size()); ++m) {
        std::vector<LevelInfo>& list = m == 0 ? c.levelsMode01 : c.levelsMode02;
        for (int i = 0; i < modes[static_cast<size_t>(m)].levelCount; ++i) {
            const std::optional<LevelData> data = LevelFile::Load(LevelFile::Name(m, i));
            list.push_back(data ? BuildLevel(scene, *data, m, i) : LevelInfo{});
        }
    }
    for (const TruckEntry& truck :
         ContentReader::LoadTrucks(hr::Assets::ContentDir() + "/trucks.json"))
        c.playersPrefabs.push_back(TruckTemplateFor(truck.info));

    // As high as the camera behind a coupled trailer, so the uncoupled trailer standing behind
    // the truck at the start does not hide it.
    scene.CreateObject("TruckCamera").AddComponent<hr::VehicleCamera>().height = 7;
    BuildGameplayScreens(scene, c);
}
