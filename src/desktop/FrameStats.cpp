/*
 * Keeps the latest frame times in a ring buffer and derives a mean frame rate and percentiles from
 * them on request.
 */
#include "desktop/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace hr::desktop {

void FrameStats::Add(double milliseconds) {
    ms_[next_] = milliseconds;
    next_ = (next_ + 1) % kFrames;
    // Until the buffer wraps, the valid times are the first count_ slots, so readers stop there.
    count_ = std::min(count_ + 1, kFrames);
}

double FrameStats::Fps() const {
    if (count_ == 0) return 0;
    const double total = std::accumulate(ms_.begin(), ms_.begin() + count_, 0.0);
    return total > 0 ? 1000.0 * static_cast<double>(count_) / total : 0;
}

double FrameStats::PercentileMs(double percentile) const {
    if (count_ == 0) return 0;
    std::vector<double> sorted(ms_.begin(), ms_.begin() + count_);
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: the smallest time that at least `percentile` % of the frames do not exceed.
    const double rank = std::ceil(percentile / 100.0 * static_cast<double>(count_));
    // With 600 frames, 99 % gives rank 594 and index 593; the clamp keeps 0 % at index 0.
    const size_t index =
        static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(count_))) - 1;
    return sorted[index];
}

}  // namespace hr::desktop
