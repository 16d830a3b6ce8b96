// One frame of a busy scene: 10,000 objects with an updating component each, 1,000 of them
// also running a routine that waits. Goal: at most four times BM_ReferenceLoop, a plain loop
// over as many virtual calls, run by the same program. Also the scene switch that tears such a
// scene down.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/Runtime.h"
#include "support/PlainMover.h"

namespace {

constexpr int kObjects = 10000;
constexpr int kRoutines = 1000;

class Mover : public hr::Component {
  public:
    double x = 0;

  protected:
    void Update() override { x += hr::Time::DeltaTime(); }
};

class Waiter : public hr::Component {
  protected:
    void Start() override {
        StartRoutine(Wait());
        InvokeRepeating([this] { ++ticks; }, 1000, 1000);
    }

  private:
    hr::Routine Wait() {
        for (;;)
            co_await hr::WaitForSeconds(1000);
    }
    int ticks = 0;
};

void BuildBusyScene(hr::Scene& scene) {
    for (int i = 0; i < kObjects; ++i) {
        hr::GameObject& o = scene.CreateObject("Object" + std::to_string(i));
        o.AddComponent<Mover>();
        if (i % (kObjects / kRoutines) == 0) o.AddComponent<Waiter>();
    }
}

hr::RuntimeOptions Options() {
    hr::RuntimeOptions o;
    o.settings.Root()["runtime"]["sceneLoadSeconds"] = 0;
    return o;
}

void BM_BusyFrame(benchmark::State& state) {
    hr::Runtime rt(Options());
    rt.RegisterScene("Busy", BuildBusyScene);
    rt.LoadScene(0);
    rt.RunFrames(2);  // switch, then every Start has run
    if (rt.RoutineCount() != kRoutines) state.SkipWithError("routines did not start");
    for (auto _ : state)
        rt.Frame();
    state.counters["objects"] = kObjects;
    state.counters["routines"] = rt.RoutineCount();
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

// What the busy frame is measured against: a plain loop over as many virtual calls, each
// adding the frame's delta to a member as Mover does. BM_BusyFrame should cost at most four
// times this.
void BM_ReferenceLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<benchref::PlainBase>> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(benchref::MakePlainMover());
    double dt = 1.0 / 60;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dt);
        for (const auto& o : objects)
            o->Update(dt);
        benchmark::ClobberMemory();
    }
    state.counters["calls"] = kObjects;
}
BENCHMARK(BM_ReferenceLoop)->Unit(benchmark::kMicrosecond);

// Switching away from the busy scene: every component is destroyed, each stopping its
// routines and delayed calls.
void BM_SwitchFromBusyScene(benchmark::State& state) {
    hr::Runtime rt(Options());
    rt.RegisterScene("Busy", BuildBusyScene);
    rt.RegisterScene("Empty", [](hr::Scene&) {});
    for (auto _ : state) {
        state.PauseTiming();
        rt.LoadScene(0);
        rt.RunFrames(2);
        rt.LoadScene(1);
        state.ResumeTiming();
        rt.Frame();
    }
}
BENCHMARK(BM_SwitchFromBusyScene)->Unit(benchmark::kMillisecond);

}  // namespace
