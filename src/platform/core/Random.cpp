/*
 * Produces repeatable pseudo-random numbers from one 64-bit state. Each draw advances that state,
 * so results depend on the seed and on the order of calls. The static functions forward to the
 * current runtime's RandomSource service and share its sequence.
 */
#include "platform/core/Random.h"

#include <cmath>

#include "platform/core/Runtime.h"

namespace hr {

RandomSource::RandomSource(Runtime& runtime) {
    const double seed = runtime.settings().Get<double>("random.seed", 1);
    // NaN fails both comparisons, so it falls back to 1 like a negative or huge setting; a
    // fraction is cut, 2.7 seeding 2.
    InitState(seed >= 0 && seed < 1e18 ? static_cast<std::uint64_t>(seed) : 1);
}

void RandomSource::InitState(std::uint64_t seed) {
    state_ = seed;
}

// splitmix64: small, fast, and the same on every platform.
std::uint64_t RandomSource::NextBits() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float RandomSource::Value() {
    // A float holds 24 bits exactly, so the largest result is (2^24 - 1) / 2^24, still below 1.
    return static_cast<float>(NextBits() >> 40) / static_cast<float>(1ull << 24);
}

int RandomSource::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int>(NextBits() % static_cast<std::uint64_t>(hi - lo));
}

Vec3 RandomSource::InsideUnitSphere() {
    for (;;) {
        const Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        // Points in the cube's corners are redrawn, as scaling them inward would spoil the even
        // spread; a call therefore uses a varying number of draws.
        if (p.SqrLength() <= 1.0f) return p;
    }
}

void Random::InitState(std::uint64_t seed) {
    Runtime::Get().Service<RandomSource>().InitState(seed);
}
float Random::value() {
    return Runtime::Get().Service<RandomSource>().Value();
}
float Random::Range(float lo, float hi) {
    return Runtime::Get().Service<RandomSource>().Range(lo, hi);
}
int Random::Range(int lo, int hi) {
    return Runtime::Get().Service<RandomSource>().Range(lo, hi);
}
Vec3 Random::insideUnitSphere() {
    return Runtime::Get().Service<RandomSource>().InsideUnitSphere();
}

}  // namespace hr
