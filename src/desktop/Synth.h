#pragma once
// The game's sounds, made by the program: a clip's name picks its kind (a song for the menus,
// a click, typing, coins, a gate, a coupling, a win, a fail, the engine's loop), so no sound
// file has to ship.
#include <cstdint>
#include <string>

namespace hr::desktop {

enum class SoundKind { Music, Click, Typing, Coin, Gate, Coupling, Win, Fail, Engine, Blip };

/// The kind of the clip `name` that lasts `length` seconds (long clips are songs).
SoundKind KindOf(const std::string& name, double length);

/// One voice's generator: call Next() for each sample in order.
class Synth {
  public:
    Synth(SoundKind kind, std::uint32_t seed, int sampleRate);
    /// The next sample (-1..1) at playback speed `pitch`.
    float Next(float pitch);
    /// Seconds played.
    double time() const { return static_cast<double>(samples_) / rate_; }
    SoundKind kind() const { return kind_; }

  private:
    float Music(double t) const;
    SoundKind kind_;
    std::uint32_t seed_;
    int rate_;
    std::uint64_t samples_ = 0;
    double phase_ = 0;  // the engine's, which follows a changing pitch
};

}  // namespace hr::desktop
