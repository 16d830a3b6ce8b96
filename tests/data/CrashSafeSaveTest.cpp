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

/// The start of a run: the game up to its main menu, with the data already there.
// The splash's app-open ad closed, on to the main menu.
const std::string kStartUp =
    "wait until ad appopen timeout 10\nad close\nwait until scene MainMenu timeout 5\nframes 2\n";

/// Where the data directories live: in memory (/dev/shm) where the machine has it, else the
/// temporary folder. SIGKILL ends the process, not the machine, so what a save handed to the
/// kernel stays either way; a disk's flushes only make each kill slower.
std::filesystem::path DataParent() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

/// A run from the main menu that saves the settings `saves` times, the volume of save i being
/// (first + i) * kStep.
std::string SavingScript(int first, int saves) {
    std::string script = kStartUp;
    char line[160];
    for (int i = 0; i < saves; ++i) {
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

/// How long a run of the script in `scriptFile` on `data` takes, start to exit.
std::chrono::microseconds TimeRun(const std::string& data, const std::string& scriptFile) {
    const auto start = Clock::now();
    hrtest::GameProcess run({"--headless", "--data-dir", data, "--script", scriptFile});
    EXPECT_EQ(run.Wait(60), 0) << scriptFile;
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
}

/// The runs of the kills: `saves` saves each, taking about `length`.
struct Runs {
    int saves;
    std::chrono::microseconds length;
};

/// Kills `wanted` runs saving into `data` at random moments within a run's length, checking
/// the save file after each kill against `unchanging` and the volume `volume` from before.
/// The volumes of the saves start above `used`.
Lane KillWhileSaving(const std::string& data, const std::string& scriptFile, int wanted, Runs runs,
                     int used, unsigned seed, const json& unchanging, float volume) {
    Lane lane;
    lane.volume = volume;
    const std::string save = data + "/GameData.json";
    // One whole run first, timed beside the other lanes: the kills then fall anywhere in a run
    // as long as the machine makes it now, not as long as it was with one game at a time.
    {
        hrtest::WriteFile(scriptFile, SavingScript(used + 1, runs.saves));
        const auto start = std::chrono::steady_clock::now();
        hrtest::GameProcess whole({"--headless", "--data-dir", data, "--script", scriptFile});
        EXPECT_EQ(whole.Wait(120), 0);
        runs.length = std::max(runs.length, std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now() - start));
        used += runs.saves;
        lane.volume = json::parse(hrtest::ReadFile(save))["gameSettings"]["masterVolume"];
        EXPECT_EQ(lane.volume, static_cast<float>(used * static_cast<double>(kStep)));
    }
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(0, runs.length.count());
    for (int round = 0; lane.kills < wanted && round < 3 * wanted; ++round) {
        const int first = used + round * runs.saves + 1;
        hrtest::WriteFile(scriptFile, SavingScript(first, runs.saves));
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
        const bool written = k == std::floor(k) && k >= first && k < first + runs.saves;
        EXPECT_TRUE(old || written) << "after kill " << lane.kills << " the volume is " << now;
        if (!old && !written) return lane;
        if (written && k > first && k < first + runs.saves - 1) ++lane.mid;
        lane.volume = now;
    }
    return lane;
}

TEST(CrashSafeSave, KilledWhileSavingTheFileIsTheOldOrTheNewRecord) {
    hrtest::TempDir dir(DataParent());
    const std::string data = dir.File("data");
    const std::string save = data + "/GameData.json";
    constexpr int kFirstSaves = 100;
    hrtest::WriteFile(
        dir.File("first.hrs"),
        "wait 0.2\nclick ConsentCanvas/ConsentDialog/AcceptBtn\n" + SavingScript(1, kFirstSaves));
    {
        hrtest::GameProcess first(
            {"--headless", "--data-dir", data, "--script", dir.File("first.hrs")},
            dir.File("first.err"));
        ASSERT_EQ(first.Wait(60), 0) << hrtest::ReadFile(dir.File("first.err"));
    }
    const json baseline = json::parse(hrtest::ReadFile(save));
    const json unchanging = WithoutVolume(baseline);
    ASSERT_EQ(baseline["gameSettings"]["masterVolume"].get<float>(), kFirstSaves * kStep);

    // As many saves a run as make the saving three times as long as the start-up before it (at
    // least 100), so most kills fall among the saves however fast the storage and the build
    // save (the quickest of three runs each, against the machine's other work); then how long
    // such a whole run takes, so the kills fall anywhere in it.
    hrtest::WriteFile(dir.File("check.hrs"), kStartUp);
    int used = kFirstSaves;
    auto startUp = std::chrono::microseconds::max();
    auto hundred = std::chrono::microseconds::max();
    for (int i = 0; i < 3; ++i, used += 100) {
        hrtest::WriteFile(dir.File("hundred.hrs"), SavingScript(used + 1, 100));
        startUp = std::min(startUp, TimeRun(data, dir.File("check.hrs")));
        hundred = std::min(hundred, TimeRun(data, dir.File("hundred.hrs")));
    }
    const auto perSave = (hundred - startUp) / 100;
    Runs runs{1000, {}};  // the most whose volumes stay below 1 in the long form's rounds
    if (perSave.count() > 0)
        runs.saves = std::clamp(static_cast<int>(3 * startUp / perSave), 100, runs.saves);
    hrtest::WriteFile(dir.File("run.hrs"), SavingScript(used + 1, runs.saves));
    runs.length = TimeRun(data, dir.File("run.hrs"));
    used += runs.saves;
    ASSERT_FALSE(HasFailure());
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
            seen[i] = KillWhileSaving(lanes[i], lanes[i] + ".hrs", share, runs, used, seed + i,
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
    std::printf("%d kills, %d of them between a run's first and last save (%d saves a run)\n",
                kills, mid, runs.saves);

    // The game still starts from what is left, sets nothing aside and keeps the record.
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
