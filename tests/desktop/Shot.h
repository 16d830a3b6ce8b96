#pragma once
// A screenshot read back for checks: colours at places, how many colours it has, and the
// colour families a person would name at a glance.
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace hrtest {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class Shot {
  public:
    explicit Shot(const std::string& path) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &w_, &h_, &n, 3);
        if (data) pixels_.assign(data, data + static_cast<size_t>(w_) * h_ * 3);
        stbi_image_free(data);
    }
    bool Loaded() const { return !pixels_.empty(); }
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * w_ + x) * 3;
        return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
    }
    /// Different colours in a coarse grid: a blank screen has one.
    int DistinctColours() const {
        std::vector<int> seen;
        for (int y = 0; y < h_; y += 16)
            for (int x = 0; x < w_; x += 16) {
                const Rgb c = At(x, y);
                const int key = (c.r / 32) << 6 | (c.g / 32) << 3 | (c.b / 32);
                if (std::find(seen.begin(), seen.end(), key) == seen.end()) seen.push_back(key);
            }
        return static_cast<int>(seen.size());
    }
    /// The share of pixels of `family` in the middle third of the screen.
    double MiddleShare(const std::string& family) const;
    int width() const { return w_; }
    int height() const { return h_; }

  private:
    int w_ = 0, h_ = 0;
    std::vector<unsigned char> pixels_;
};

/// Some of a screenshot's pixels: how many, and their mean column.
struct Pixels {
    int count = 0;
    double meanX = 0;
};

/// Where two screenshots of one size differ, within the rectangle [x0, x1) × [y0, y1).
inline Pixels ChangedBetween(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
    Pixels c;
    double sum = 0;
    for (int y = std::max(0, y0); y < std::min({y1, a.height(), b.height()}); ++y)
        for (int x = std::max(0, x0); x < std::min({x1, a.width(), b.width()}); ++x) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) < 40) continue;
            ++c.count;
            sum += x;
        }
    if (c.count) c.meanX = sum / c.count;
    return c;
}

// The colour family a widget shows: what a person would call it at a glance.
inline std::string Family(Rgb c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    if (hi < 60) return "dark";
    if (hi - lo < 40) return "grey";
    if (c.g == hi && c.g > c.r + 30) return "green";
    if (c.b == hi && c.b > c.r + 30) return "blue";
    if (c.r == hi && c.g > c.b + 40) return c.g > c.r * 0.75 ? "yellow" : "orange";
    if (c.r == hi) return "red";
    return "other";
}

inline double Shot::MiddleShare(const std::string& family) const {
    int hits = 0, all = 0;
    for (int y = h_ / 3; y < 2 * h_ / 3; y += 4)
        for (int x = w_ / 3; x < 2 * w_ / 3; x += 4, ++all)
            hits += Family(At(x, y)) == family ? 1 : 0;
    return all ? static_cast<double>(hits) / all : 0;
}

/// The pixels of `family` on the whole screen: how many, and their mean column.
inline Pixels PixelsOf(const Shot& shot, const std::string& family) {
    Pixels c;
    double sum = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            if (Family(shot.At(x, y)) == family) {
                ++c.count;
                sum += x;
            }
    if (c.count) c.meanX = sum / c.count;
    return c;
}

}  // namespace hrtest
