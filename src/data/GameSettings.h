#pragma once
// The player's settings inside the saved game: overall volume, the truck's control scheme and
// the language.
#include <string>

struct GameSettings {
    /// The truck's on-screen control scheme, saved as its integer value.
    enum class SteeringControlsType : int {
        TOUCH = 0,  ///< touch-screen buttons
        TILT = 1,   ///< device tilt (gyroscope) steering
        STEER = 2,  ///< on-screen steering wheel
    };

    /// Overall sound volume; 1.0 is full volume.
    float masterVolume = 1.0f;
    SteeringControlsType steeringControls = SteeringControlsType::TOUCH;
    /// The language the player picked (a catalogue code, "de"); empty, as in saves from before
    /// the choice, follows the system's language.
    std::string language;

    bool operator==(const GameSettings&) const = default;
};
