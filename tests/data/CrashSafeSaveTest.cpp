// The game killed (SIGKILL) at random moments while it saves over and over: the save file is
// always whole, the record from before the save in progress or the one it was writing.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include "support/GameProcess.h"
#include "support/Soak.h"
#include "support/TestRuntime.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr float kStep = 1.0f / (1 << 20);  // volumes k * kStep are exact floats, all distinct

/// Where the data directories live, and how many saves a run makes there so that saving is
/// most of a run (the start-up takes some 20 ms).
struct Storage {
    std::filesystem::path parent;
    int savesPerRun;
};

/// In memory (/dev/shm) where the machine has it, else the temporary folder. SIGKILL ends the
/// process, not the machine, so what a save handed to the kernel stays either way; a disk's
/// flushes only make each kill slower, and with some 100 saves a run is mostly saving there.
Storage ChooseStorage() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0)
        return {"/dev/shm", 1000};
    return {std::filesystem::temp_directory_path(), 100};
}

const Storage kStorage = ChooseStorage();
const int kSavesPerRun = kStorage.savesPerRun;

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

/// The record without its volume, which every save changes.
json WithoutVolume(json record) {
    record["gameSettings"].erase("masterVolume");
    return record;
}

/// What one lane of kills saw.
struct Lane {
    int kills = 0;
    int mid = 0;  ///< kills after a run's first save and before its last
    float volume = 0;
};

/// Kills `wanted` runs saving into `data` at random moments within `runLength`, checking the
/// save file after each kill against `unchanging` and the volume `volume` from before.
Lane KillWhileSaving(const std::string& data, const std::string& scriptFile, int wanted,
                     std::chrono::microseconds runLength, unsigned seed, const json& unchanging,
                     float volume) {
    Lane lane;
    lane.volume = volume;
    const std::string save = data + "/GameData.json";
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(0, runLength.count());
    for (int round = 2; lane.kills < wanted && round < 3 * wanted; ++round) {
        const int first = round * kSavesPerRun + 1;
        hrtest::WriteFile(scriptFile, SavingScript(first));
        hrtest::GameProcess game({"--headless", "--data-dir", data, "--script", scriptFile});
        EXPECT_TRUE(game.started());
        if (!game.started()) return lane;
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        if (game.Kill()) ++lane.kills;

        const std::string text = hrtest::ReadFile(save);
        const json record = json::parse(text, nullptr, false);
        EXPECT_FALSE(record.is_discarded()) << "torn after kill " << lane.kills << ":\n" << text;
        if (record.is_discarded()) return lane;
        EXPECT_EQ(WithoutVolume(record), unchanging) << "after kill " << lane.kills;
        const float now = record["gameSettings"]["masterVolume"].get<float>();
        const float k = now / kStep;
        const bool old = now == lane.volume;
        const bool written = k == std::floor(k) && k >= first && k < first + kSavesPerRun;
        EXPECT_TRUE(old || written) << "after kill " << lane.kills << " the volume is " << now;
        if (!old && !written) return lane;
        if (written && k > first && k < first + kSavesPerRun - 1) ++lane.mid;
        lane.volume = now;
    }
    return lane;
}

TEST(CrashSafeSave, KilledWhileSavingTheFileIsTheOldOrTheNewRecord) {
    hrtest::TempDir dir(kStorage.parent);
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
    const json unchanging = WithoutVolume(baseline);
    ASSERT_EQ(baseline["gameSettings"]["masterVolume"].get<float>(), kSavesPerRun * kStep);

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
    const float volume =
        json::parse(hrtest::ReadFile(save))["gameSettings"]["masterVolume"].get<float>();

    // Lanes of their own data directory each, side by side, so that many kills take little
    // time where the game starts slowly (as under the sanitizers).
    constexpr int kLanes = 4;
    const int wanted = 200 * hrtest::SoakScale();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::vector<std::string> lanes;
    for (int i = 0; i < kLanes; ++i) {
        lanes.push_back(dir.File("lane" + std::to_string(i)));
        std::filesystem::copy(data, lanes.back(), std::filesystem::copy_options::recursive);
    }
    std::vector<Lane> seen(kLanes);
    std::vector<std::thread> threads;
    for (int i = 0; i < kLanes; ++i)
        threads.emplace_back([&, i] {
            const int share = wanted / kLanes + (i < wanted % kLanes ? 1 : 0);
            seen[i] = KillWhileSaving(lanes[i], lanes[i] + ".hrs", share, runLength, seed + i,
                                      unchanging, volume);
        });
    for (std::thread& t : threads)
        t.join();
    int kills = 0;
    int mid = 0;
    for (const Lane& lane : seen) {
        kills += lane.kills;
        mid += lane.mid;
    }
    EXPECT_EQ(kills, wanted);
    // Most kills fall among the saves, not before or after them.
    EXPECT_GT(mid, kills / 3);
    std::printf("%d kills, %d of them between a run's first and last save\n", kills, mid);

    // The game still starts from what is left, sets nothing aside and keeps the record.
    hrtest::WriteFile(dir.File("check.hrs"),
                      "network off\nwait 4.3\nframes 2\nexpect scene MainMenu\n");
    for (int i = 0; i < kLanes; ++i) {
        hrtest::GameProcess check(
            {"--headless", "--data-dir", lanes[i], "--script", dir.File("check.hrs")});
        EXPECT_EQ(check.Wait(60), 0);
        for (const auto& e : std::filesystem::directory_iterator(lanes[i]))
            EXPECT_EQ(e.path().filename().string().find("corrupt"), std::string::npos) << e.path();
        EXPECT_EQ(json::parse(
                      hrtest::ReadFile(lanes[i] + "/GameData.json"))["gameSettings"]["masterVolume"]
                      .get<float>(),
                  seen[i].volume);
    }
}

}  // namespace
