// The physics of a level-sized world: flat ground, a six-wheel truck pulling a four-wheel
// trailer on the hitch joint, 40 crates, 8 trigger gates, and a scripted 20-second drive at
// 60 steps a second. Goal: one fixed step of our layer (bodies stepped, transforms written
// back, contacts delivered, the truck's and trailer's wheels) costs at most 1.2x Bullet's own
// stepSimulation on the same world built directly with Bullet, with Bullet's ray-cast
// vehicle for the wheels (BM_LevelWorldStep against BM_RawBulletStep). Besides, building and
// removing the bodies of a level with up to 100,000 props (BM_PropsFirstFrame, BM_PropsRemoved).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "PhysicsYardLayout.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/TruckBuilder.h"
#include "platform/vehicle/VehicleControls.h"
#include "platform/vehicle/VehicleSystem.h"
#include "yardstick/RawBulletWorld.h"

namespace {

using namespace benchyard;

// --- our layer ------------------------------------------------------------------------------

// A runtime whose scenes load at once.
hr::RuntimeOptions Options() {
    hr::RuntimeOptions o;
    o.settings.Root()["runtime"]["sceneLoadSeconds"] = 0;
    return o;
}

class LayerWorld {
  public:
    LayerWorld() : rt_(Options()) {
        hr::GameObject& ground = rt_.CreateObject("Ground");
        ground.transform.SetPosition({0, -0.5f, 0});
        ground.AddComponent<hr::BoxCollider>().SetSize({400, 1, 400});
        for (int i = 0; i < kGates; ++i) {
            hr::GameObject& gate = rt_.CreateObject("Gate" + std::to_string(i));
            gate.transform.SetPosition(GateAt(i));
            auto& zone = gate.AddComponent<hr::BoxCollider>();
            zone.SetSize(kGateSize);
            zone.SetTrigger(true);
        }
        for (int i = 0; i < kProps; ++i) {
            hr::GameObject& prop = rt_.CreateObject("Crate" + std::to_string(i));
            prop.transform.SetPosition(PropAt(i));
            prop.AddComponent<hr::BoxCollider>();
            prop.AddComponent<hr::Rigidbody>().SetMass(kPropMass);
        }
        hr::GameObject& truck = rt_.CreateObject("Truck");
        const hr::TruckParts parts = hr::BuildTruck(truck, {55, 60, 70});
        hr::GameObject& trailer = rt_.CreateObject("Trailer");
        trailer.transform.SetPosition({0, 0, -7});
        const hr::TrailerParts trailerParts = hr::BuildTrailer(trailer);
        rt_.Frame();
        hr::CoupleTrailer(trailerParts, *parts.hitch);
        world_ = &rt_.Service<hr::PhysicsWorld>();
        vehicles_ = &rt_.Service<hr::VehicleSystem>();
        input_ = &rt_.Service<hr::VehicleInput>();
        world_->Flush();
    }
    /// One fixed step, as the runtime's fixed-step stages run it.
    void Step(int step) {
        input_->Override(ControlsAt(step));
        world_->StepBodies(kStep);
        vehicles_->Step(kStep);
        world_->DeliverContacts();
    }

  private:
    hr::Runtime rt_;
    hr::PhysicsWorld* world_ = nullptr;
    hr::VehicleSystem* vehicles_ = nullptr;
    hr::VehicleInput* input_ = nullptr;
};

// One iteration per step of the script; the world is built afresh, out of the timing, when
// the script ends.
template <class World>
void StepThroughTheScript(benchmark::State& state) {
    auto world = std::make_unique<World>();
    int step = 0;
    for (auto _ : state) {
        if (step == kScriptSteps) {
            state.PauseTiming();
            world.reset();
            world = std::make_unique<World>();
            step = 0;
            state.ResumeTiming();
        }
        world->Step(step++);
    }
}

void BM_LevelWorldStep(benchmark::State& state) {
    StepThroughTheScript<LayerWorld>(state);
}
BENCHMARK(BM_LevelWorldStep)->Unit(benchmark::kMicrosecond);

void BM_RawBulletStep(benchmark::State& state) {
    StepThroughTheScript<RawBulletWorld>(state);
}
BENCHMARK(BM_RawBulletStep)->Unit(benchmark::kMicrosecond);

// A level with many props: N boxes under the level's root, each with its own body and
// hanging still (kinematic, as a knock-over prop waits), on a grid 2 m apart over flat
// ground. BM_PropsFirstFrame times making them and the first frame, which builds every body;
// BM_PropsRemoved times removing the level (as the level scene removes the levels not played)
// and the frame that takes its bodies out. Goal: none of our layer's work for one prop grows
// with the number of props (what is left growing is Bullet's own broadphase); 100,000 props
// reach their first frame in a few seconds, not tens.
class PropField {
  public:
    explicit PropField(int count) : rt_(Options()), count_(count) {
        hr::GameObject& ground = rt_.CreateObject("Ground");
        ground.transform.SetPosition({0, -0.5f, 0});
        ground.AddComponent<hr::BoxCollider>().SetSize({1000, 1, 1000});
        rt_.Frame();
    }
    void Build() {
        level_ = &rt_.CreateObject("Level");
        const int side = static_cast<int>(std::ceil(std::sqrt(count_)));
        for (int i = 0; i < count_; ++i) {
            hr::GameObject& prop = level_->CreateChild("Prop");
            prop.transform.SetPosition({2.0f * (i % side) - side, 1, 2.0f * (i / side) - side});
            prop.AddComponent<hr::BoxCollider>().SetSize({0.6f, 0.8f, 0.6f});
            hr::Rigidbody& body = prop.AddComponent<hr::Rigidbody>();
            body.SetMass(40);
            body.SetKinematic(true);
        }
        rt_.Frame();
    }
    void Remove() {
        hr::Destroy(*level_);
        rt_.Frame();
    }
    int Bodies() { return rt_.Service<hr::PhysicsWorld>().BodyCount(); }

  private:
    hr::Runtime rt_;
    int count_;
    hr::GameObject* level_ = nullptr;
};

void BM_PropsFirstFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto field = std::make_unique<PropField>(count);
        state.ResumeTiming();
        field->Build();
        state.PauseTiming();
        if (field->Bodies() != count) state.SkipWithError("the props were not all built");
        field.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PropsFirstFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_PropsRemoved(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto field = std::make_unique<PropField>(count);
        field->Build();
        state.ResumeTiming();
        field->Remove();
        state.PauseTiming();
        if (field->Bodies() != 0) state.SkipWithError("the props were not all removed");
        field.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PropsRemoved)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
