#include "gameplay/LevelStars.h"

#include <cmath>
#include <cstdio>

#include "gameplay/LevelSession.h"

namespace LevelStars {

StarRating Rate(float seconds, float parSeconds, float offMetres, float offDegrees) {
    StarRating r;
    if (parSeconds > 0) {
        r.timeLimit = static_cast<long long>(std::ceil(parSeconds * kParAllowance - 1e-3f));
        // Judged on the whole seconds the screen shows, so "within 00:31" means what it reads.
        r.inTime = LevelSession::ShownSeconds(seconds) <= r.timeLimit;
    } else {
        r.inTime = true;
    }
    r.parked = std::fabs(offMetres) <= kParkedMetres && std::fabs(offDegrees) <= kParkedDegrees;
    r.stars = 1 + (r.inTime ? 1 : 0) + (r.parked ? 1 : 0);
    return r;
}

std::string Needed(const StarRating& rating) {
    auto mark = [](bool earned) { return earned ? "\xE2\x9C\x93 " : "\xE2\x9C\x97 "; };  // ✓ ✗
    std::string out = std::string(mark(true)) + "Delivered\n";
    out += mark(rating.inTime);
    out += rating.timeLimit > 0
               ? "Time " + LevelSession::FormatTime(static_cast<float>(rating.timeLimit)) +
                     " or less\n"
               : std::string("Any time\n");
    char parked[64];
    std::snprintf(parked, sizeof parked, "Parked within %.1f m and %.0f\xC2\xB0",
                  static_cast<double>(kParkedMetres), static_cast<double>(kParkedDegrees));
    out += mark(rating.parked);
    out += parked;
    return out;
}

}  // namespace LevelStars
