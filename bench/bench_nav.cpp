// Navigation meshes at level size: building the mesh of a 200 m x 200 m level (ground plus a
// grid of buildings) should take under 50 ms; 1,000 nearest-point samples under 1 ms.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/core/Runtime.h"
#include "platform/nav/NavMesh.h"

namespace {

// Flat ground 200 m across (two triangles, as a ground collider gives them) and 36 buildings
// of 8 to 20 m on a side and 6 to 30 m high, set in a city grid with streets between them.
hr::NavMeshGeometry Level() {
    hr::NavMeshGeometry level;
    level.meshes.push_back(
        {{{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}}, {0, 2, 1, 0, 3, 2}, 0});
    std::mt19937 random(7);
    std::uniform_real_distribution<float> side(8, 20), height(6, 30);
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 6; ++col) {
            const float cx = -80 + col * 32.0f, cz = -80 + row * 32.0f;
            const float hx = side(random) / 2, hz = side(random) / 2;
            level.AddBox({cx - hx, 0, cz - hz}, {cx + hx, height(random), cz + hz});
        }
    return level;
}

void BM_BuildLevelNavMesh(benchmark::State& state) {
    const hr::NavMeshGeometry level = Level();
    hr::NavMeshData mesh;
    for (auto _ : state) {
        const hr::NavMeshBuildError error = mesh.Build(level);
        if (!error.empty()) state.SkipWithError(error.c_str());
    }
    state.counters["polygons"] = mesh.PolygonCount();
}
BENCHMARK(BM_BuildLevelNavMesh)->Unit(benchmark::kMillisecond);

// 1,000 samples within 1 m of random points between the ground and 2 m above it: most find
// the street, those inside a building find nothing.
template <class Sample>
void SampleThousand(benchmark::State& state, Sample sample) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> across(-100, 100), up(0, 2);
    std::vector<hr::Vec3> points(1000);
    for (auto& p : points)
        p = {across(random), up(random), across(random)};
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const hr::Vec3& p : points)
            if (sample(p)) ++found;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
}

void BM_SamplePosition1000(benchmark::State& state) {
    hr::NavMeshData mesh;
    if (const hr::NavMeshBuildError error = mesh.Build(Level()); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    SampleThousand(
        state, [&](hr::Vec3 p) { return mesh.SamplePosition(p, 1.0f, hr::NavMeshData::AllAreas); });
}
BENCHMARK(BM_SamplePosition1000)->Unit(benchmark::kMicrosecond);

// The same through the game's way in, NavMesh::SamplePosition: the active scene's surface found
// through the runtime's services on every call.
void BM_SceneSamplePosition1000(benchmark::State& state) {
    hr::Runtime rt(hr::RuntimeOptions{});
    rt.RegisterScene("Level", [](hr::Scene& s) {
        s.CreateObject("Ground").AddComponent<hr::NavMeshSurface>().extraGeometry = Level();
    });
    rt.LoadScene(0);
    rt.RunFrames(1);
    if (!hr::NavMesh::ForScene(rt.ActiveScene())) {
        state.SkipWithError("the level's mesh was not built");
        return;
    }
    SampleThousand(state, [](hr::Vec3 p) {
        return hr::NavMesh::SamplePosition(p, 1.0f, hr::NavMesh::AllAreas);
    });
}
BENCHMARK(BM_SceneSamplePosition1000)->Unit(benchmark::kMicrosecond);

}  // namespace
