#pragma once
// The one controls record a player's truck reads every fixed step. The active input scheme
// (keyboard, on-screen TOUCH, TILT or STEER controls), the autopilot and tests write the
// player record; the automation command `drive` holds its own record over it until
// `drive off`. Every scene starts with the player record at rest: what was held in the scene
// before (pedals, steering) never reaches the next scene's truck.
#include <cstdint>

namespace hr {

class Runtime;

struct VehicleControls {
    float throttle = 0;   ///< 0..1
    float brake = 0;      ///< 0..1; held at a standstill it drives backwards
    float steer = 0;      ///< -1 (full left) .. 1 (full right)
    float handbrake = 0;  ///< 0..1
    friend bool operator==(const VehicleControls&, const VehicleControls&) = default;
};

/// The runtime's controls record (a per-runtime service).
class VehicleInput {
  public:
    /// The current runtime's record.
    static VehicleInput& Get();
    /// The record of `runtime`; the first call after a scene switch finds the player record at
    /// rest. Every reader and writer reaches the record through here.
    static VehicleInput& Of(Runtime& runtime);

    /// What the player's input scheme last wrote (each value clamped to its range on read).
    VehicleControls player;
    /// Holds `c` over the player's record until ReleaseOverride (the `drive` command).
    void Override(const VehicleControls& c) {
        override_ = c;
        overridden_ = true;
    }
    void ReleaseOverride() { overridden_ = false; }
    bool overridden() const { return overridden_; }
    /// The record a truck under player control obeys, clamped.
    VehicleControls Read() const;

  private:
    VehicleControls override_;
    bool overridden_ = false;
    std::uint64_t scene_ = 0;  // the runtime's scene switches when `player` was last valid
};

}  // namespace hr
