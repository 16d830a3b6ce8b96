#pragma once
// The runtime's seeded random source (a per-runtime service): the same seed gives the same
// numbers on every run. The seed is the setting "random.seed" (default 1).
#include <cstdint>

#include "platform/core/Math.h"

namespace hr {

class Runtime;

class RandomSource {
  public:
    explicit RandomSource(Runtime& runtime);
    explicit RandomSource(std::uint64_t seed) { InitState(seed); }
    void InitState(std::uint64_t seed);
    /// A number in [0, 1).
    float Value();
    /// A number in [lo, hi).
    float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }
    /// An integer in [lo, hi) (lo when the range is empty).
    int Range(int lo, int hi);
    /// A point inside the sphere of radius 1, evenly spread over its volume.
    Vec3 InsideUnitSphere();

  private:
    std::uint64_t NextBits();
    std::uint64_t state_ = 0;
};

/// Class-wide access to the current runtime's random source.
class Random {
  public:
    static void InitState(std::uint64_t seed);
    static float value();
    static float Range(float lo, float hi);
    static int Range(int lo, int hi);
    static Vec3 insideUnitSphere();
};

}  // namespace hr
