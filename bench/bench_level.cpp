// The level scene headless. Goals: a whole level played by the autopilot at least 500x faster
// than real time (BM_AutopilotLevel, counter "x_realtime"); a level frame (logic and physics)
// at most 1.3x the physics step of the same world alone (BM_LevelFrame against
// BM_LevelPhysicsStep); the level scene loaded, navigation mesh included, in under 100 ms
// (BM_LevelSceneLoad).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Game.h"
#include "data/GameDataManager.h"
#include "gameplay/Autopilot.h"
#include "gameplay/GameplayController.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/VehicleSystem.h"

namespace {

// A runtime with the game's scenes and the shipped settings, on a fresh data directory, with
// the log kept in memory (so no output slows it down).
class LevelRun {
  public:
    explicit LevelRun(int level) {
        char pattern[] = "/tmp/hrbench-level-XXXXXX";
        dataDir_ = ::mkdtemp(pattern) ? pattern : "/tmp";
        sink_ = std::make_unique<hr::ScopedLogSink>(&log_);
        hr::RuntimeOptions o;
        o.dataDir = dataDir_;
        o.settings = hr::Settings::Load(hr::Assets::Dir() + "/settings.json", "");
        o.settings.Root()["runtime"]["sceneLoadSeconds"] = 0;
        rt_ = std::make_unique<hr::Runtime>(std::move(o));
        InstallGame(*rt_);
        GameDataManager::Instance().gameData.currentLevel = level;
    }
    ~LevelRun() {
        rt_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    hr::Runtime& rt() { return *rt_; }
    /// Loads the level scene and runs its first frame (set-up, navigation mesh).
    GameplayController* Load() {
        rt_->LoadScene("Gameplay");
        rt_->Frame();
        hr::NavMesh::SamplePosition({0, 0, 0}, 1, hr::NavMesh::AllAreas);
        return GameplayController::Instance.Get();
    }

  private:
    std::string dataDir_;
    hr::CaptureSink log_;
    std::unique_ptr<hr::ScopedLogSink> sink_;
    std::unique_ptr<hr::Runtime> rt_;
};

void BM_AutopilotLevel(benchmark::State& state) {
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        LevelRun run(static_cast<int>(state.range(0)));
        const auto begin = std::chrono::steady_clock::now();
        GameplayController* c = run.Load();
        if (!c || !Autopilot::Engage()) {
            state.SkipWithError("no level");
            return;
        }
        const double start = hr::Time::GameTime();
        while (c->currentGameState == GameState::Playing && hr::Time::GameTime() - start < 300)
            run.rt().Frame();
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        gameSeconds += hr::Time::GameTime() - start;
        if (c->currentGameState != GameState::Won) state.SkipWithError("the level was not won");
    }
    state.counters["x_realtime"] = gameSeconds / wallSeconds;
    state.counters["level_s"] = gameSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AutopilotLevel)->Arg(0)->Arg(11)->Unit(benchmark::kMillisecond);

// Midway along the route of the last level of the first mode, trailer coupled.
void BM_LevelFrame(benchmark::State& state) {
    LevelRun run(11);
    GameplayController* c = run.Load();
    if (!c || !Autopilot::Engage()) return state.SkipWithError("no level");
    run.rt().RunSeconds(12);
    for (auto _ : state) {
        run.rt().Frame();
        if (c->currentGameState != GameState::Playing) {
            // Parked: the level starts again, out of the timing.
            state.PauseTiming();
            c = run.Load();
            Autopilot::Engage();
            run.rt().RunSeconds(12);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

// The same world's fixed step alone: bodies, vehicles and contacts, nothing of the game.
void BM_LevelPhysicsStep(benchmark::State& state) {
    LevelRun run(11);
    GameplayController* c = run.Load();
    if (!c || !Autopilot::Engage()) return state.SkipWithError("no level");
    run.rt().RunSeconds(12);
    hr::PhysicsWorld& world = hr::PhysicsWorld::Get();
    hr::VehicleSystem& vehicles = run.rt().Service<hr::VehicleSystem>();
    const double step = hr::Time::FixedDeltaTime();
    for (auto _ : state) {
        world.StepBodies(step);
        vehicles.Step(step);
        world.DeliverContacts();
    }
}
BENCHMARK(BM_LevelPhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_LevelSceneLoad(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<LevelRun>(0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(run->Load());
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelSceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
