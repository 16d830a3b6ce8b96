// The level scene as the game builds it: each mode shows the environment, fog and minimap
// heights levels.json gives it, and a deployment setting still overrides an environment's fog.
#include <gtest/gtest.h>

#include <string>

#include "app/Game.h"
#include "data/ContentReader.h"
#include "data/GameDataManager.h"
#include "gameplay/GameplayController.h"
#include "platform/assets/Assets.h"
#include "platform/minimap/Minimap.h"
#include "platform/render/RenderSettings.h"
#include "support/TestRuntime.h"

namespace {

// Runs each row of a table in its own runtime: the row's settings go in first, then the game is
// installed, the mode chosen and the level scene loaded. The expected fog and minimap heights are
// read from levels.json, not written here, so retuning that file does not break the test. Only the
// environment names and the overriding fog are fixed in the table.
TEST(GameplayScene, EachModeLooksAsLevelsJsonSays) {
    const nlohmann::json offroadFog = {
        {"GameplayController", {{"offroadFog", {0.1, 0.2, 0.3, 1}}}}};
    const struct {
        const char* what;
        int mode;
        nlohmann::json overlay;
        const char* shown;
        const char* hidden;
        bool fogFromSetting;
    } rows[] = {
        {"first mode", 0, nlohmann::json::object(), "City", "Offroad", false},
        {"second mode", 1, nlohmann::json::object(), "Offroad", "City", false},
        {"second mode, fog set", 1, offroadFog, "Offroad", "City", true},
        {"first mode, the other's fog set", 0, offroadFog, "City", "Offroad", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // A new runtime for each row keeps one row's fog setting out of the next.
        hrtest::TestRuntime t(r.overlay);
        InstallGame(t.rt());
        const std::vector<ModeEntry> modes =
            ContentReader::LoadModes(hr::Assets::ContentDir() + "/levels.json");
        // Guards the indexing below: mode 1 needs at least two entries.
        ASSERT_GT(modes.size(), static_cast<size_t>(r.mode));
        const ModeEntry& entry = modes[static_cast<size_t>(r.mode)];
        // Ties the table to the content: if levels.json gives the mode another environment, the
        // row stops here.
        ASSERT_EQ(entry.environment, r.shown);
        // Set before the load, because the scene is built for the mode that is current then.
        GameDataManager::Instance().gameData.currentMode = r.mode;
        t.rt().LoadScene("Gameplay");
        t.RunFrames(3);
        ASSERT_NE(GameplayController::Instance.Get(), nullptr);
        EXPECT_TRUE(t.Object(r.shown).activeSelf());
        EXPECT_FALSE(t.Object(r.hidden).activeSelf());
        // The setting counts only where Offroad is shown: the third row expects 0.1, 0.2, 0.3,
        // while the fourth has the same setting but shows City and keeps its own fog.
        const hr::Color fog = r.fogFromSetting ? hr::Color{0.1f, 0.2f, 0.3f, 1} : entry.fog;
        EXPECT_EQ(hr::RenderSettings::fogColor(), fog);
        const hr::Minimap* map = t.Object("MinimapCamera").GetComponent<hr::Minimap>();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->minimumHeight, entry.minimapMinimumHeight);
        EXPECT_EQ(map->maximumHeight, entry.minimapMaximumHeight);
        // The log counts modes from one, so mode 1 reads as "mode 2".
        EXPECT_TRUE(t.log().Contains("Gameplay: level 1 of mode " + std::to_string(r.mode + 1) +
                                     " started"));
        EXPECT_FALSE(t.log().Contains("Content file"));
    }
}

}  // namespace
