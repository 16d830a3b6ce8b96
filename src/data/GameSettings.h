#pragma once
// The player's settings inside the saved game: overall volume, the truck's control scheme and
// the language and the text size.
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
    /// The UI's text size in percent: 100, 125 or 150 (a save without it reads 100).
    int textScale = 100;

    bool operator==(const GameSettings&) const = default;
};
