/*
 * Times the autopilot over each level listed in levels.json and stores the result in that level's
 * file. Drive plays one level, choosing it through the shared game data before it loads the
 * Gameplay scene; RunParTool loops over the levels, compares and rewrites. A level that fails sets
 * the status to 1 and the loop goes on with the next.
 */
#include "app/ParTool.h"

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "data/ContentReader.h"
#include "data/GameDataManager.h"
#include "gameplay/Autopilot.h"
#include "gameplay/GameplayController.h"
#include "gameplay/LevelData.h"
#include "platform/assets/Assets.h"
#include "platform/core/Runtime.h"
#include "platform/device/FileStore.h"

namespace hr {

namespace {

constexpr double kMostSeconds = 300;  // of play, per level

// The autopilot's time over level `level` of mode `mode`, below 0 when it does not win.
double Drive(Runtime& runtime, int mode, int level) {
    // Set before LoadScene, so that the scene finds its level. These writes go to the shared game
    // data and are not undone afterwards.
    GameData& d = GameDataManager::Instance().gameData;
    d.currentMode = mode;
    d.currentLevel = level;
    d.currentPlayer = 0;
    runtime.LoadScene("Gameplay");
    runtime.RunFrames(2);
    const GameplayController* c = GameplayController::Instance.Get();
    if (!c || !Autopilot::Engage()) return -1;
    // The limit is counted on the runtime's clock: started at 40 s, the loop gives up at 340 s,
    // and a level still being played then counts as not won.
    const double end = runtime.clock().realTime + kMostSeconds;
    while (c->currentGameState() == GameState::Playing && runtime.clock().realTime < end)
        runtime.Frame();
    return c->currentGameState() == GameState::Won ? c->DrivenSeconds() : -1;
}

}  // namespace

int RunParTool(Runtime& runtime) {
    const std::string content = Assets::ContentDir();
    const std::vector<ModeEntry> modes = ContentReader::LoadModes(content + "/levels.json");
    int status = 0;
    for (int m = 0; m < static_cast<int>(modes.size()); ++m)
        for (int l = 0; l < modes[static_cast<size_t>(m)].levelCount; ++l) {
            const std::string path = content + "/" + LevelFile::Name(m, l);
            const double seconds = Drive(runtime, m, l);
            if (seconds < 0) {
                std::fprintf(stderr, "haulroute: the autopilot did not win level %d of mode %d\n",
                             l + 1, m + 1);
                status = 1;
                continue;
            }
            const FileRead file = FileStore::ReadText(path);
            static const std::regex kPar(R"("parSeconds"\s*:\s*([-+0-9.eE]+))");
            std::smatch found;
            if (file.status != FileRead::Status::Ok || !std::regex_search(file.text, found, kPar)) {
                std::fprintf(stderr, "haulroute: %s has no parSeconds to set\n", path.c_str());
                status = 1;
                continue;
            }
            const double old = std::atof(found[1].str().c_str());
            char now[32];
            std::snprintf(now, sizeof now, "%.1f", seconds);
            std::printf("mode %d level %d: %.1f s (was %.1f s)\n", m + 1, l + 1, seconds, old);
            // The tolerance matches the rounding to one decimal: 12.34 s is stored as 12.3, and
            // measuring 12.34 again differs by 0.04, so the file is left alone.
            if (std::fabs(old - seconds) <= 0.05) continue;
            // Only the matched pair is replaced; the text before and after it is kept as it was,
            // so the file keeps its layout.
            const std::string text =
                found.prefix().str() + "\"parSeconds\": " + now + found.suffix().str();
            std::string error;
            if (!FileStore::WriteAtomically(path, text, &error, true)) {
                std::fprintf(stderr, "haulroute: cannot write %s: %s\n", path.c_str(),
                             error.c_str());
                status = 1;
            }
        }
    return status;
}

}  // namespace hr
