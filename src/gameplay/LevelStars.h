#pragma once
// The stars a won level earns: one for the delivery itself, one for a time within a quarter
// more than the level's par (the autopilot's time, both counted from the first moment the
// player can drive), one for a rig parked close to the bay's centre line and straight in it.
#include "platform/ui/Widgets.h"

struct StarRating {
    int stars = 0;        ///< 1 to 3
    bool inTime = false;  ///< the time star
    bool parked = false;  ///< the parking star
    /// The whole seconds the time star allows (0 when the level has no par: any time earns it).
    long long timeLimit = 0;
};

namespace LevelStars {

/// The time star allows the par and a quarter more, rounded up to a whole second.
constexpr float kParAllowance = 1.25f;
/// The parking star: at most this far off the bay's centre line and this far off straight.
constexpr float kParkedMetres = 0.5f;
constexpr float kParkedDegrees = 4.0f;

/// The rating of a level won after `seconds` (par `parSeconds`, 0 for none) with the rig
/// `offMetres` and `offDegrees` off the bay.
StarRating Rate(float seconds, float parSeconds, float offMetres, float offDegrees);
/// Shows in `text` what each star needed and whether it was earned, one line each.
void ShowNeeded(hr::Text& text, const StarRating& rating);

}  // namespace LevelStars
