// The game killed (SIGKILL) at random moments while it saves over and over: the save file is
// always whole, the record from before the save in progress or the one it was writing.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "support/GameProcess.h"
#include "support/Soak.h"
#include "support/TestRuntime.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kSavesPerRun = 100;
constexpr float kStep = 1.0f / (1 << 20);  // volumes k * kStep are exact floats, all distinct

/// A run from the main menu that saves the settings kSavesPerRun times, the volume of save i
/// being (first + i) * kStep.
std::string SavingScript(int first) {
    std::string script = "network off\nwait 4.3\nframes 2\nexpect scene MainMenu\n";
    char line[160];
    for (int i = 0; i < kSavesPerRun; ++i) {
        std::snprintf(line, sizeof line,
                      "click MainMenuCanvas/SettingsBtn\nslide VolumeSlider %.17g\n"
                      "click SaveSettingsBtn\n",
                      static_cast<double>((first + i) * kStep));
        script += line;
    }
    return script;
}

TEST(CrashSafeSave, KilledWhileSavingTheFileIsTheOldOrTheNewRecord) {
    hrtest::TempDir dir;
    const std::string data = dir.File("data");
    const std::string save = data + "/GameData.json";
    hrtest::WriteFile(
        dir.File("first.hrs"),
        "network off\nwait 0.2\nclick ConsentCanvas/ConsentDialog/AcceptBtn\n" + SavingScript(1));
    {
        hrtest::GameProcess first(
            {"--headless", "--data-dir", data, "--script", dir.File("first.hrs")},
            dir.File("first.err"));
        ASSERT_EQ(first.Wait(60), 0) << hrtest::ReadFile(dir.File("first.err"));
    }
    const json baseline = json::parse(hrtest::ReadFile(save));
    // The record without its volume, which every save changes.
    auto rest = [](json record) {
        record["gameSettings"].erase("masterVolume");
        return record;
    };
    const json unchanging = rest(baseline);
    float previous = baseline["gameSettings"]["masterVolume"].get<float>();
    ASSERT_EQ(previous, kSavesPerRun * kStep);

    // How long a whole run takes, so the kills fall anywhere in it.
    hrtest::WriteFile(dir.File("run.hrs"), SavingScript(kSavesPerRun + 1));
    const auto start = Clock::now();
    {
        hrtest::GameProcess whole(
            {"--headless", "--data-dir", data, "--script", dir.File("run.hrs")});
        ASSERT_EQ(whole.Wait(60), 0);
    }
    const auto runLength =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    previous = json::parse(hrtest::ReadFile(save))["gameSettings"]["masterVolume"].get<float>();

    const int wanted = 200 * hrtest::SoakScale();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(0, runLength.count());
    int kills = 0;
    int mid = 0;  // kills after the run's first save and before its last
    for (int round = 2; kills < wanted && round < 3 * wanted; ++round) {
        const int first = round * kSavesPerRun + 1;
        hrtest::WriteFile(dir.File("run.hrs"), SavingScript(first));
        hrtest::GameProcess game(
            {"--headless", "--data-dir", data, "--script", dir.File("run.hrs")});
        ASSERT_TRUE(game.started());
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        if (game.Kill()) ++kills;

        const json record = json::parse(hrtest::ReadFile(save), nullptr, false);
        ASSERT_FALSE(record.is_discarded()) << "torn after kill " << kills << ":\n"
                                            << hrtest::ReadFile(save);
        ASSERT_EQ(rest(record), unchanging) << "after kill " << kills;
        const float volume = record["gameSettings"]["masterVolume"].get<float>();
        const float k = volume / kStep;
        const bool old = volume == previous;
        const bool written = k == std::floor(k) && k >= first && k < first + kSavesPerRun;
        ASSERT_TRUE(old || written) << "after kill " << kills << " the volume is " << volume;
        if (written && k > first && k < first + kSavesPerRun - 1) ++mid;
        previous = volume;
    }
    EXPECT_EQ(kills, wanted);
    // Most kills fall among the saves, not before or after them.
    EXPECT_GT(mid, kills / 3);

    // The game still starts from what is left, sets nothing aside and keeps the record.
    hrtest::WriteFile(dir.File("check.hrs"),
                      "network off\nwait 4.3\nframes 2\nexpect scene MainMenu\n");
    hrtest::GameProcess check(
        {"--headless", "--data-dir", data, "--script", dir.File("check.hrs")});
    EXPECT_EQ(check.Wait(60), 0);
    for (const auto& e : std::filesystem::directory_iterator(data))
        EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
    EXPECT_EQ(json::parse(hrtest::ReadFile(save))["gameSettings"]["masterVolume"].get<float>(),
              previous);
}

}  // namespace
