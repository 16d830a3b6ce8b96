/*
 * Rates a won level and writes out what each star needed. Rate keeps the time limit and the earned
 * flags in the StarRating, and ShowNeeded takes its marks and time from there, so the text agrees
 * with the stars given.
 */
#include "gameplay/LevelStars.h"

#include <cmath>

#include "gameplay/GameplayController.h"
#include "platform/locale/Catalogue.h"

namespace LevelStars {

StarRating Rate(float seconds, float parSeconds, float offMetres, float offDegrees) {
    StarRating r;
    if (parSeconds > 0) {
        // A par of 25 s gives 31.25, rounded up to 32. The small subtraction keeps a product that
        // lands a hair above 30 through float error from becoming 31.
        r.timeLimit = static_cast<long long>(std::ceil(parSeconds * kParAllowance - 1e-3f));
        // Judged on the whole seconds the screen shows, so "within 00:31" means what it reads.
        r.inTime = GameplayController::ShownSeconds(seconds) <= r.timeLimit;
    } else {
        r.inTime = true;
    }
    // Offsets to either side count alike, and exactly 0.5 m or 4 degrees still earns the star.
    r.parked = std::fabs(offMetres) <= kParkedMetres && std::fabs(offDegrees) <= kParkedDegrees;
    r.stars = 1 + (r.inTime ? 1 : 0) + (r.parked ? 1 : 0);
    return r;
}

void ShowNeeded(hr::Text& text, const StarRating& rating) {
    auto mark = [](bool earned) { return earned ? "\xE2\x9C\x93" : "\xE2\x9C\x97"; };  // ✓ ✗
    hr::TextArgs args = {{"deliveredMark", mark(true)},
                         {"timeMark", mark(rating.inTime)},
                         {"parkedMark", mark(rating.parked)},
                         hr::TextArg::Decimal("metres", kParkedMetres, 1),
                         hr::TextArg::Decimal("degrees", kParkedDegrees, 0)};
    if (rating.timeLimit <= 0) {
        hr::SetText(text, "stars.needed.anyTime", std::move(args));
        return;
    }
    args.push_back({"time", GameplayController::FormatTime(static_cast<float>(rating.timeLimit))});
    hr::SetText(text, "stars.needed.timed", std::move(args));
}

}  // namespace LevelStars
