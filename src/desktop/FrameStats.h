#pragma once
// Frame times of the window over the last 600 frames: frames a second and the 99th
// percentile, as the automation dump reports them.
#include <array>
#include <cstddef>

namespace hr::desktop {

class FrameStats {
  public:
    static constexpr size_t kFrames = 600;

    void Add(double milliseconds);
    size_t Count() const { return count_; }
    /// Frames a second over the kept frames (0 before the first).
    double Fps() const;
    /// The frame time that 99 % of the kept frames stay at or below (0 before the first).
    double PercentileMs(double percentile) const;

  private:
    std::array<double, kFrames> ms_{};
    size_t next_ = 0;
    size_t count_ = 0;
};

}  // namespace hr::desktop
