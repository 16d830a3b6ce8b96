/*
 * Moves the runtime's clocks on by one frame, places drawing between fixed steps and keeps
 * unusable values out of the time scale.
 */
#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace hr {

void Clock::Advance(double realSeconds, bool gameRunning) {
    ++frameCount;
    unscaledDeltaTime = realSeconds;
    realTime += realSeconds;
    // While the game isn't running this is 0, so gameTime stands still although realTime and
    // frameCount go on. At a timeScale of 0.5, 0.02 real seconds add 0.01.
    deltaTime = gameRunning ? realSeconds * timeScale : 0;
    gameTime += deltaTime;
}

double Clock::FixedStepFraction() const {
    // Negated so that a NaN step also gives 0 instead of reaching the division.
    if (!(fixedDeltaTime > 0)) return 0;
    return std::clamp(fixedAccumulator / fixedDeltaTime, 0.0, 1.0);
}

void Clock::NoClock() {
    throw std::logic_error("no runtime is running");
}

void Time::SetTimeScale(double scale) {
    if (!std::isfinite(scale)) {
        Log::Error("Time scale " + std::to_string(scale) + " ignored: it must be a finite number");
        return;
    }
    Clock::Current().timeScale = scale < 0 ? 0 : scale;
}

namespace detail {
double GameNow() {
    return Runtime::Get().clock().gameTime;
}
double RealNow() {
    return Runtime::Get().clock().realTime;
}
std::int64_t FrameNow() {
    return Runtime::Get().clock().frameCount;
}
}  // namespace detail

}  // namespace hr
