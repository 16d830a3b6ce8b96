// The level scene headless. Goals: a whole level played by the autopilot at least 500x faster
// than real time (BM_AutopilotLevel, counter "x_realtime"); a level frame (logic and physics)
// at most 1.3x the physics step of the same world (BM_LevelFrame, counter "x_physics": the
// frame over the physics inside it; beside it BM_LevelPhysicsStep steps the same world alone);
// the level scene loaded with mode 1 level 5 (a walker: its navigation mesh included) in under
// 100 ms (BM_LevelSceneLoad).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "data/GameDataManager.h"
#include "gameplay/Autopilot.h"
#include "gameplay/GameplayController.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/VehicleControls.h"
#include "platform/vehicle/VehicleSystem.h"

namespace {

// A runtime with the game's scenes and the shipped settings, on a fresh data directory, with
// the log kept in memory (so no output slows it down).
class LevelRun {
  public:
    explicit LevelRun(int level, int mode = 0) {
        char pattern[] = "/tmp/hrbench-level-XXXXXX";
        dataDir_ = ::mkdtemp(pattern) ? pattern : "/tmp";
        sink_ = std::make_unique<hr::ScopedLogSink>(&log_);
        hr::RuntimeOptions o;
        o.dataDir = dataDir_;
        o.settings = hr::Settings::Load(hr::Assets::Dir() + "/settings.json", "");
        o.settings.Root()["runtime"]["sceneLoadSeconds"] = 0;
        rt_ = std::make_unique<hr::Runtime>(std::move(o));
        InstallGame(*rt_);
        GameDataManager::Instance().gameData.currentMode = mode;
        GameDataManager::Instance().gameData.currentLevel = level;
    }
    ~LevelRun() {
        rt_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
    hr::Runtime& rt() { return *rt_; }
    /// Loads the level scene and runs its first frame (set-up; on a level with walkers, their
    /// first steps build the navigation mesh).
    GameplayController* Load() {
        rt_->LoadScene("Gameplay");
        rt_->Frame();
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
        LevelRun run(static_cast<int>(state.range(1)), static_cast<int>(state.range(0)));
        const auto begin = std::chrono::steady_clock::now();
        GameplayController* c = run.Load();
        if (!c || !Autopilot::Engage()) {
            state.SkipWithError("no level");
            return;
        }
        const double start = hr::Time::GameTime();
        while (c->currentGameState() == GameState::Playing && hr::Time::GameTime() - start < 300)
            run.rt().Frame();
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        gameSeconds += hr::Time::GameTime() - start;
        if (c->currentGameState() != GameState::Won) state.SkipWithError("the level was not won");
    }
    state.counters["x_realtime"] = gameSeconds / wallSeconds;
    state.counters["level_s"] = gameSeconds / static_cast<double>(state.iterations());
}
// Mode 1 levels 1 and 12, and mode 2 level 10 (backed into its bay).
BENCHMARK(BM_AutopilotLevel)
    ->Args({0, 0})
    ->Args({0, 11})
    ->Args({1, 9})
    ->Unit(benchmark::kMillisecond);

// The level frame and the physics step alone time the same stretches of one world: the last
// level of the first mode from 12 s in (trailer coupled, on the road) for 5 s, the level loaded
// again (out of the timing) before each stretch.
constexpr int kStretchSteps = 300;

template <class Step, class Begin>
void TimeStretches(benchmark::State& state, Step step, Begin begin) {
    LevelRun run(11);
    int left = 0;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            GameplayController* c = run.Load();
            if (!c || !Autopilot::Engage()) return state.SkipWithError("no level");
            run.rt().RunSeconds(12);
            if (c->currentGameState() != GameState::Playing)
                return state.SkipWithError("the level ended early");
            begin(run);
            left = kStretchSteps;
            state.ResumeTiming();
        }
        step(run);
        --left;
    }
}

// Marks the start of the physics in each fixed step: its FixedUpdate is the step's last (it is
// added after every other component), and the physics, vehicle and contact stages follow.
struct PhysicsProbe : hr::Component {
    static inline std::chrono::steady_clock::time_point stepStart;
    void FixedUpdate() override { stepStart = std::chrono::steady_clock::now(); }
};

// Besides the frame's time, the share of it the physics took in the same frames: counter
// "x_physics" is the frame's time over the physics stages' time inside it (the goal: <= 1.3).
void BM_LevelFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double frameSeconds = 0, physicsSeconds = 0;
    bool timing = false;
    int hook = -1;
    TimeStretches(
        state,
        [&](LevelRun& run) {
            timing = true;
            const auto begin = Clock::now();
            run.rt().Frame();
            frameSeconds += std::chrono::duration<double>(Clock::now() - begin).count();
            timing = false;
        },
        [&](LevelRun& run) {
            if (hook < 0)
                hook = run.rt().AddHook(hr::FixedStepStage::Contacts, [&](double) {
                    if (timing)
                        physicsSeconds +=
                            std::chrono::duration<double>(Clock::now() - PhysicsProbe::stepStart)
                                .count();
                });
            run.rt().CreateObject("PhysicsProbe").AddComponent<PhysicsProbe>();
        });
    if (physicsSeconds > 0) state.counters["x_physics"] = frameSeconds / physicsSeconds;
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

// The controls the autopilot gives, step by step, over a stretch (the level plays the same way
// every time it is loaded).
std::vector<hr::VehicleControls> StretchControls() {
    LevelRun run(11);
    run.Load();
    Autopilot::Engage();
    run.rt().RunSeconds(12);
    std::vector<hr::VehicleControls> out;
    for (int i = 0; i < kStretchSteps; ++i) {
        run.rt().Frame();
        out.push_back(hr::VehicleInput::Get().player);
    }
    return out;
}

// The same world's fixed step alone: bodies, vehicles and contacts, nothing of the game, the
// truck given the controls the autopilot gave it at that step.
void BM_LevelPhysicsStep(benchmark::State& state) {
    const std::vector<hr::VehicleControls> controls = StretchControls();
    size_t next = 0;
    TimeStretches(
        state,
        [&](LevelRun& run) {
            hr::VehicleInput::Get().player = controls[next++ % controls.size()];
            hr::PhysicsWorld& world = hr::PhysicsWorld::Get();
            const double step = hr::Time::FixedDeltaTime();
            world.StepBodies(step);
            run.rt().Service<hr::VehicleSystem>().Step(step);
            world.DeliverContacts();
        },
        [&](LevelRun&) { next = 0; });
}
BENCHMARK(BM_LevelPhysicsStep)->Unit(benchmark::kMicrosecond);

// Mode 1 level 5: a walker, so the first frame builds the navigation mesh.
constexpr int kWalkersLevel = 4;

void BM_LevelSceneLoad(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<LevelRun>(kWalkersLevel);
        state.ResumeTiming();
        benchmark::DoNotOptimize(run->Load());
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelSceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
