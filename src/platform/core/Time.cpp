#include "platform/core/Time.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace hr {

void Clock::Advance(double realSeconds, bool gameRunning) {
    ++frameCount;
    unscaledDeltaTime = realSeconds;
    realTime += realSeconds;
    deltaTime = gameRunning ? realSeconds * timeScale : 0;
    gameTime += deltaTime;
}

double Clock::FixedStepFraction() const {
    if (!(fixedDeltaTime > 0)) return 0;
    return std::clamp(fixedAccumulator / fixedDeltaTime, 0.0, 1.0);
}

double Time::TimeScale() {
    return Runtime::Get().clock().timeScale;
}
void Time::SetTimeScale(double scale) {
    if (!std::isfinite(scale)) {
        Log::Error("Time scale " + std::to_string(scale) + " ignored: it must be a finite number");
        return;
    }
    Runtime::Get().clock().timeScale = scale < 0 ? 0 : scale;
}
double Time::DeltaTime() {
    return Runtime::Get().clock().deltaTime;
}
double Time::UnscaledDeltaTime() {
    return Runtime::Get().clock().unscaledDeltaTime;
}
double Time::GameTime() {
    return Runtime::Get().clock().gameTime;
}
double Time::RealTime() {
    return Runtime::Get().clock().realTime;
}
double Time::FixedDeltaTime() {
    return Runtime::Get().clock().fixedDeltaTime;
}
std::int64_t Time::FrameCount() {
    return Runtime::Get().clock().frameCount;
}
int Time::TargetFrameRate() {
    return Runtime::Get().clock().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
    Runtime::Get().clock().targetFrameRate = fps;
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
