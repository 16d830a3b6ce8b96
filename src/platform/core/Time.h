#pragma once
// Time: the game clock (scaled by the time scale, stands still at 0) and the real clock.
// Headless runs advance both by a fixed 1/60 s per frame; nothing reads the wall clock.
#include <cstdint>

namespace hr {

/// The runtime's clocks; owned by the Runtime and advanced once per frame.
struct Clock {
    double frameSeconds = 1.0 / 60.0;  ///< real time one frame takes
    double timeScale = 1;
    double gameTime = 0;                 ///< scaled seconds since start
    double realTime = 0;                 ///< unscaled seconds since start
    double deltaTime = 0;                ///< scaled seconds of the current frame
    double unscaledDeltaTime = 0;        ///< real seconds of the current frame
    double fixedDeltaTime = 1.0 / 60.0;  ///< game seconds of one fixed step
    double fixedAccumulator = 0;         ///< game seconds owed to the next fixed step
    std::int64_t frameCount = 0;
    int targetFrameRate = -1;

    /// How far the game clock is between the last fixed step and the next (0..1), for drawing
    /// bodies between their last two poses.
    double FixedStepFraction() const;

    /// The current runtime's clock; throws std::logic_error when no runtime runs.
    static Clock& Current() {
        if (!current_) [[unlikely]]
            NoClock();
        return *current_;
    }

    /// Starts the next frame: `realSeconds` of real time passed; game time only while running.
    void Advance(double realSeconds, bool gameRunning);

  private:
    friend class Runtime;  // sets it as runtimes start and end
    inline static Clock* current_ = nullptr;
    [[noreturn]] static void NoClock();
};

/// Class-wide access to the current runtime's clock.
class Time {
  public:
    static double TimeScale() { return Clock::Current().timeScale; }
    /// Sets the time scale; 0 stops game time, negative values are taken as 0; a value that is
    /// not a finite number is refused with an error line.
    static void SetTimeScale(double scale);
    static double DeltaTime() { return Clock::Current().deltaTime; }
    static double UnscaledDeltaTime() { return Clock::Current().unscaledDeltaTime; }
    /// Game seconds since the runtime started.
    static double GameTime() { return Clock::Current().gameTime; }
    /// Real seconds since the runtime started.
    static double RealTime() { return Clock::Current().realTime; }
    static double FixedDeltaTime() { return Clock::Current().fixedDeltaTime; }
    static std::int64_t FrameCount() { return Clock::Current().frameCount; }
    static int TargetFrameRate() { return Clock::Current().targetFrameRate; }
    static void SetTargetFrameRate(int fps) { Clock::Current().targetFrameRate = fps; }
};

}  // namespace hr
