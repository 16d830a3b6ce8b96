#pragma once
// How a sign of the screen looks to a player who cannot tell red from green, and whether two
// signs stay apart for such a player. A region of a screenshot goes through the colour-vision
// models of Machado, Oliveira and Fernandes (2009, severity 1: protanopia, deuteranopia),
// becomes a grid of lightness values (CIE L*), and two regions are told apart when their
// grids differ in shape (the pattern of lighter and darker cells about each region's own
// middle) or, failing that, in overall lightness by a clear margin. Two signs that differ only
// in hue come out as two flat grids of about the same lightness: not told apart.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "desktop/Shot.h"
#include "platform/ui/RectTransform.h"

namespace hrtest {

enum class Vision { Protanopia, Deuteranopia };

inline const char* VisionName(Vision v) {
    return v == Vision::Protanopia ? "protanopia" : "deuteranopia";
}

inline float Linear(int channel) {
    const float c = static_cast<float>(channel) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

/// The lightness (CIE L*, 0 black to 100 white) a viewer with `vision` sees at `c`.
inline float SeenLightness(Rgb c, Vision vision) {
    using M = std::array<float, 9>;
    // Rows give the simulated linear R, G, B from the linear R, G, B of the screen.
    static const M protanopia{0.152286f, 1.052583f,  -0.204868f, 0.114503f, 0.786281f,
                              0.099216f, -0.003882f, -0.048116f, 1.051998f};
    static const M deuteranopia{0.367322f, 0.860646f,  -0.227968f, 0.280085f, 0.672501f,
                                0.047413f, -0.011820f, 0.042940f,  0.968881f};
    const M& m = vision == Vision::Protanopia ? protanopia : deuteranopia;
    const float r = Linear(c.r), g = Linear(c.g), b = Linear(c.b);
    auto channel = [&](int row) {
        return std::clamp(m[row * 3] * r + m[row * 3 + 1] * g + m[row * 3 + 2] * b, 0.0f, 1.0f);
    };
    const float y = 0.2126f * channel(0) + 0.7152f * channel(1) + 0.0722f * channel(2);
    return y > 0.008856f ? 116 * std::cbrt(y) - 16 : 903.3f * y;
}

/// Pixels of a sign taken from a screenshot: a picture (`spatial`, row by row) or just the
/// sign's own pixels in no order (a thing of the 3D world, whose outline says nothing).
struct Region {
    int w = 0, h = 0;
    bool spatial = true;
    std::vector<Rgb> pixels;
};

inline Region Crop(const Shot& shot, const hr::UiRect& r) {
    Region out;
    const int x0 = std::max(0, static_cast<int>(r.x)), y0 = std::max(0, static_cast<int>(r.y));
    const int x1 = std::min(shot.width(), static_cast<int>(r.x + r.width));
    const int y1 = std::min(shot.height(), static_cast<int>(r.y + r.height));
    out.w = std::max(0, x1 - x0);
    out.h = std::max(0, y1 - y0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            out.pixels.push_back(shot.At(x, y));
    return out;
}

/// The pixels inside `area` that differ between `with` and `without` the sign.
inline Region Changed(const Shot& with, const Shot& without, const hr::UiRect& area) {
    Region out;
    out.spatial = false;
    for (int y = std::max(0, static_cast<int>(area.y));
         y < std::min(with.height(), static_cast<int>(area.y + area.height)); ++y)
        for (int x = std::max(0, static_cast<int>(area.x));
             x < std::min(with.width(), static_cast<int>(area.x + area.width)); ++x) {
            const Rgb p = with.At(x, y), q = without.At(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) >= 60)
                out.pixels.push_back(p);
        }
    out.w = static_cast<int>(out.pixels.size());
    out.h = out.w ? 1 : 0;
    return out;
}

/// The mean colour of a region: what a glance with full colour vision sees.
inline Rgb MeanColour(const Region& r) {
    long long sr = 0, sg = 0, sb = 0;
    for (const Rgb& c : r.pixels) {
        sr += c.r;
        sg += c.g;
        sb += c.b;
    }
    const long long n = std::max<long long>(1, static_cast<long long>(r.pixels.size()));
    return {static_cast<int>(sr / n), static_cast<int>(sg / n), static_cast<int>(sb / n)};
}

/// A region as a viewer with `vision` sees it: kCells × kCells lightness means (a picture's
/// only), its middle lightness and all its lightness values in order.
struct SeenRegion {
    static constexpr int kCells = 24;
    bool spatial = true;
    std::array<float, kCells * kCells> cells{};
    float middle = 0;
    std::vector<float> sorted;
};

inline SeenRegion See(const Region& region, Vision vision) {
    SeenRegion seen;
    seen.spatial = region.spatial;
    seen.sorted.reserve(region.pixels.size());
    std::array<int, SeenRegion::kCells * SeenRegion::kCells> counts{};
    for (int y = 0; y < region.h; ++y)
        for (int x = 0; x < region.w; ++x) {
            const float l =
                SeenLightness(region.pixels[static_cast<size_t>(y * region.w + x)], vision);
            seen.sorted.push_back(l);
            const int cx = x * SeenRegion::kCells / region.w;
            const int cy = y * SeenRegion::kCells / region.h;
            const size_t i = static_cast<size_t>(cy * SeenRegion::kCells + cx);
            seen.cells[i] += l;
            ++counts[i];
        }
    for (size_t i = 0; i < seen.cells.size(); ++i)
        if (counts[i]) seen.cells[i] /= static_cast<float>(counts[i]);
    std::sort(seen.sorted.begin(), seen.sorted.end());
    if (!seen.sorted.empty()) seen.middle = seen.sorted[seen.sorted.size() / 2];
    return seen;
}

/// How two signs compare for one viewer. A picture's `shape`: the share of its cells whose
/// place in their picture's pattern (clearly lighter, clearly darker or about its middle)
/// differs between the two (a label, a symbol, stripes on one only). A world thing's `mix`:
/// the largest gap between the two signs' shares of pixels up to any lightness (stripes of
/// light and dark against a plain colour; 0 for the same mix). `lightness`: the step between
/// their middle lightness.
struct SignDifference {
    float shape = 0, mix = 0, lightness = 0;
    /// Told apart by shape (6 % of the cells: a word of a label or a symbol), by the mix of
    /// light and dark (0.35) or by a lightness step of 30 L* (about a 3:1 contrast of mid
    /// tones).
    bool Distinct() const { return shape >= 0.06f || mix >= 0.35f || lightness >= 30; }
};

inline SignDifference Compare(const SeenRegion& a, const SeenRegion& b) {
    SignDifference d;
    d.lightness = std::fabs(a.middle - b.middle);
    if (!a.spatial || !b.spatial) {
        // The two orders walked together: the gap of their cumulative shares.
        size_t i = 0, j = 0;
        while (i < a.sorted.size() && j < b.sorted.size()) {
            if (a.sorted[i] <= b.sorted[j])
                ++i;
            else
                ++j;
            const float gap = std::fabs(static_cast<float>(i) / a.sorted.size() -
                                        static_cast<float>(j) / b.sorted.size());
            d.mix = std::max(d.mix, gap);
        }
        return d;
    }
    auto pattern = [](const SeenRegion& s) {
        std::array<int, SeenRegion::kCells * SeenRegion::kCells> p{};
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = s.cells[i] > s.middle + 12 ? 1 : s.cells[i] < s.middle - 12 ? -1 : 0;
        return p;
    };
    const auto pa = pattern(a), pb = pattern(b);
    int differ = 0;
    for (size_t i = 0; i < pa.size(); ++i)
        differ += pa[i] != pb[i] ? 1 : 0;
    d.shape = static_cast<float>(differ) / static_cast<float>(pa.size());
    return d;
}

}  // namespace hrtest
