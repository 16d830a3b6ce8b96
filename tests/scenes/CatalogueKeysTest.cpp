// The shipped game names only catalogue entries English has: every screen's texts, and the
// keys its content and settings files hold (objectives, mode titles, prize units, truck names,
// the settings' dialog texts).
#include <gtest/gtest.h>

#include <string>

#include "data/ContentReader.h"
#include "gameplay/LevelData.h"
#include "platform/assets/Assets.h"
#include "platform/core/Runtime.h"
#include "platform/locale/Catalogue.h"
#include "support/TestRuntime.h"

namespace {

// Boots the game and visits every screen, then walks the content files and settings and looks up
// each key they hold in the English catalogue. The walk covers keys that a visit alone need not
// show, such as the objective of each level. The log is read last, so it covers the visit and the
// loading after it.
TEST(CatalogueKeys, TheScreensAndTheContentNameOnlyEntriesEnglishHas) {
    hrtest::TestRuntime t;
    t.BootGame();
    t.VisitEveryScreen();
    hr::Catalogue& catalogue = hr::Catalogue::Get();
    auto expectEntry = [&](const std::string& key, const std::string& where) {
        // A missing key fails without ending the test, so one run reports all of them, each with
        // its source.
        EXPECT_TRUE(catalogue.Has("en", key)) << where << ": '" << key << "'";
    };
    const std::string content = hr::Assets::ContentDir();
    const std::vector<ModeEntry> modes = ContentReader::LoadModes(content + "/levels.json");
    for (size_t m = 0; m < modes.size(); ++m) {
        expectEntry(modes[m].title, "levels.json");
        // The level count comes from levels.json, so a mode that promises more levels than have
        // files stops at the assertion below.
        for (int level = 0; level < modes[m].levelCount; ++level) {
            const std::string file = LevelFile::Name(static_cast<int>(m), level);
            const std::optional<LevelData> data = LevelFile::Load(file);
            ASSERT_TRUE(data) << file;
            expectEntry(data->objective, file);
        }
    }
    for (const hr::DailyPrize& prize : ContentReader::LoadPrizes(content + "/prizes.json"))
        expectEntry(prize.unit, "prizes.json");
    // Trucks hold a bare name, and the catalogue key is that name after "truck.".
    for (const TruckEntry& truck : ContentReader::LoadTrucks(content + "/trucks.json"))
        expectEntry("truck." + truck.info.name, "trucks.json");
    const hr::Settings& s = t.rt().settings();
    for (const char* setting : {"AdLoadingNotifier.panelText", "Consent.title", "Consent.message",
                                "CheckInternetConnection.title", "CheckInternetConnection.message",
                                "MainMenu.exitQuestion"})
        expectEntry(s.Get<std::string>(setting, ""), setting);
    // This setting is a list, so each reason in it is checked as a key of its own.
    for (const auto& reason : s.At("GameplayController.levelFailReasons"))
        expectEntry(reason.get<std::string>(), "GameplayController.levelFailReasons");
    EXPECT_EQ(t.log().Count("is not in the catalogue"), 0);
    EXPECT_EQ(t.log().Count("was given no value"), 0);
}

}  // namespace
