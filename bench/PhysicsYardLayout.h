#pragma once
// The level-sized world of bench_physics, shared by the two ways of building it: what stands
// where and the scripted drive.
#include "platform/core/Math.h"
#include "platform/vehicle/VehicleControls.h"

namespace benchyard {

constexpr double kStep = 1.0 / 60.0;
constexpr int kScriptSteps = 20 * 60;
constexpr int kProps = 40;
constexpr int kGates = 8;

// The drive: settle, straight on, a long right-hand bend through the crates, a full stop,
// then away to the left.
inline hr::VehicleControls ControlsAt(int step) {
    const double t = step * kStep;
    if (t < 1) return {};
    if (t < 7) return {1, 0, 0, 0};
    if (t < 13) return {0.5f, 0, 0.7f, 0};
    if (t < 16) return {0, 1, 0, 0};
    return {0.8f, 0, -0.5f, 0};
}

// 1 m crates of 40 kg resting in four rows of ten across the road where the bend begins;
// gates 8 m wide across the straight and the bend.
inline hr::Vec3 PropAt(int i) {
    return {-9.0f + 2.0f * static_cast<float>(i % 10), 0.5f,
            18.0f + 2.5f * static_cast<float>(i / 10)};
}
inline hr::Vec3 GateAt(int i) {
    static const hr::Vec3 at[kGates] = {{0, 2.5f, 3},   {0, 2.5f, 7},   {0, 2.5f, 11},
                                        {0, 2.5f, 15},  {12, 2.5f, 31}, {22, 2.5f, 27},
                                        {26, 2.5f, 20}, {26, 2.5f, 12}};
    return at[i];
}
constexpr hr::Vec3 kGateSize{8, 5, 1};
constexpr float kPropMass = 40;

}  // namespace benchyard
