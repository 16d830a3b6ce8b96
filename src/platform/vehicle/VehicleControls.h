#pragma once
// The one controls record a player's truck reads every fixed step, and the input stage that
// writes it. Every way of driving is a ControlSource registered with the runtime's
// VehicleInput: the window's keyboard and game controller, the on-screen TOUCH, TILT or STEER
// controls, the autopilot. Once a frame, in the frame's Controls phase (after the scene switch,
// before the fixed steps), the stage asks each what it holds and writes the record once: the
// player's schemes sum up (the strongest pedal, the strongest steer), a pilot (the autopilot)
// drives over them. While nothing holds the record is left alone, so a test or a benchmark may
// write it; the frame after the last source lets go it is written once more, at rest. The
// automation command `drive` holds its own record over the whole of it until `drive off`.
// Every scene starts with the player record at rest: what was held in the scene before
// (pedals, steering) never reaches the next scene's truck.
#include <cstdint>
#include <optional>
#include <vector>

namespace hr {

class Component;
class Runtime;

struct VehicleControls {
    float throttle = 0;   ///< 0..1
    float brake = 0;      ///< 0..1; held at a standstill it drives backwards
    float steer = 0;      ///< -1 (full left) .. 1 (full right)
    float handbrake = 0;  ///< 0..1
    friend bool operator==(const VehicleControls&, const VehicleControls&) = default;
};

/// Two sets of controls held at once, as the player's schemes sum up: the stronger of each
/// pedal, the steer that turns further (the first on a tie).
VehicleControls Combined(const VehicleControls& a, const VehicleControls& b);

/// One way the truck is driven. It registers with VehicleInput::Add and is asked once a frame.
class ControlSource {
  public:
    /// What the source holds this frame, or nothing while it is left alone; `seconds` is the
    /// frame's real time (the controls answer whatever the game's time scale).
    virtual std::optional<VehicleControls> Held(float seconds) = 0;

  protected:
    ~ControlSource() = default;
};

/// How a source's controls meet the others': the player's schemes sum up; a pilot drives in
/// the player's place and wins over them (the newest pilot, if there are two).
enum class ControlRank { Player, Pilot };

/// The runtime's controls record and its input stage (a per-runtime service).
class VehicleInput {
  public:
    explicit VehicleInput(Runtime& runtime);
    ~VehicleInput();
    VehicleInput(const VehicleInput&) = delete;
    VehicleInput& operator=(const VehicleInput&) = delete;

    /// The current runtime's record.
    static VehicleInput& Get();
    /// The record of `runtime`; the first call after a scene switch finds the player record at
    /// rest. Every reader and writer reaches the record through here.
    static VehicleInput& Of(Runtime& runtime);

    /// What the input stage last wrote (each value clamped to its range on read).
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

    /// Asks `source` every frame from now on, until Remove. `owner` (if any) is named in the
    /// error line when the source throws.
    void Add(ControlSource& source, ControlRank rank, const Component* owner = nullptr);
    /// Stops asking `source`; if it held something, the next frame's record is written without
    /// it (at rest when nothing else holds).
    void Remove(ControlSource& source);
    /// The input stage: asks every source and writes `player` (the Controls phase runs it).
    void Gather(float seconds);

  private:
    struct Entry {
        ControlSource* source;  // null once removed during a gather
        ControlRank rank;
        const Component* owner;
    };
    Runtime& runtime_;
    int hook_ = 0;
    std::vector<Entry> sources_;
    int gathering_ = 0;
    bool held_ = false;  // some source held something in the last gather
    VehicleControls override_;
    bool overridden_ = false;
    std::uint64_t scene_ = 0;  // the runtime's scene switches when `player` was last valid
};

}  // namespace hr
