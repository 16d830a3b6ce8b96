/*
 * Draws the 2D interface with ImGui draw-list primitives instead of image files. A table built on
 * first use pairs sprite names with drawing functions; Painter::Sprite finds the name, sets a clip
 * rectangle and runs the function with the sprite's rectangle and tint. Those functions share a
 * small set of pieces (panels, coins, trucks, landscapes, pointers), work in fractions of the
 * rectangle, and turn colours into packed ones through Tinted and Pack. The painter itself carries
 * the shared state they read: draw list, fonts, time and minimap data, which must be set before a
 * sprite is drawn. Rich text, the hitch gauge and the turning steering wheel are drawn by direct
 * calls, not by name.
 */
#include "desktop/Painter.h"

#include "desktop/Fonts.h"
#include "platform/locale/Catalogue.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace hr::desktop {

namespace {

// Each axis has its own share, and neither is clamped: a share below 0 or above 1 gives a point
// outside the rectangle, which the moving road dashes in Landscape rely on.
ImVec2 Lerp(ImVec2 a, ImVec2 b, float tx, float ty) {
    return {a.x + (b.x - a.x) * tx, a.y + (b.y - a.y) * ty};
}

// Shapes are laid out in fractions of the sprite's rectangle.
struct Frame {
    // Screen pixels with y growing downwards, so At(0, 0) is the top left corner and At(1, 1) the
    // bottom right.
    ImVec2 min, max;
    ImVec2 At(float tx, float ty) const { return Lerp(min, max, tx, ty); }
    float W() const { return max.x - min.x; }
    float H() const { return max.y - min.y; }
    // The shorter side. Radii and strokes taken from it stay in proportion when the rectangle is
    // stretched one way.
    float S() const { return std::min(W(), H()); }
};

using Look = std::function<void(const Painter&, const Frame&, Color)>;

// --- pieces ---------------------------------------------------------------------------------

void Panel(const Painter& p, const Frame& f, Color t, unsigned top, unsigned bottom,
           unsigned border) {
    // Corners grow with the panel up to a limit: a shorter side of 200 gives 24 pixels, one of 300
    // would give 36 and is held at 28.
    const float r = std::min(28.0f, f.S() * 0.12f);
    // The shadow reaches 6 pixels right and 10 down past the frame, which fits in the 12 pixel
    // margin Sprite leaves when the fill is full.
    p.list->AddRectFilled({f.min.x + 6, f.min.y + 10}, {f.max.x + 6, f.max.y + 10},
                          Tinted(0x000000, t, 0.35f), r);
    p.Gradient(f.min, f.max, Tinted(top, t), Tinted(bottom, t), r);
    p.list->AddRect(f.min, f.max, Tinted(border, t), r, 0, std::max(2.0f, f.S() * 0.012f));
}

// Half the height as the radius makes round ends. Gradient limits it again to half the shorter
// side, so a bar narrower than it is high still draws.
void Bar(const Painter& p, const Frame& f, Color t, unsigned top, unsigned bottom) {
    const float r = f.H() * 0.5f;
    p.Gradient(f.min, f.max, Tinted(top, t), Tinted(bottom, t), r);
}

// The darker disc, set lower by 12 percent of the radius, shows under the bright one as the coin's
// edge. The sign is placed by fixed shares of the radius, not measured, so another font would
// shift it. Without a bold font the coin stays blank.
void Coin(const Painter& p, ImVec2 c, float radius, Color t) {
    p.list->AddCircleFilled({c.x, c.y + radius * 0.12f}, radius, Tinted(0xB8860B, t), 32);
    p.list->AddCircleFilled(c, radius, Tinted(0xFFC928, t), 32);
    p.list->AddCircle(c, radius * 0.74f, Tinted(0xE0A000, t), 32, radius * 0.1f);
    if (p.bold)
        p.list->AddText(p.bold, radius * 1.1f, {c.x - radius * 0.32f, c.y - radius * 0.58f},
                        Tinted(0xB07000, t), "$");
}

void Lock(const Painter& p, const Frame& f, Color t) {
    const float s = f.S();
    const ImVec2 c = f.At(0.5f, 0.5f);
    // A full ring: the body drawn next covers its lower part and leaves the upper part as the
    // shackle, so the order matters.
    p.list->AddCircle({c.x, c.y - s * 0.08f}, s * 0.22f, Tinted(0xC8CDD4, t), 24, s * 0.09f);
    p.list->AddRectFilled({c.x - s * 0.32f, c.y - s * 0.05f}, {c.x + s * 0.32f, c.y + s * 0.38f},
                          Tinted(0xF2B233, t), s * 0.06f);
    p.list->AddCircleFilled({c.x, c.y + s * 0.12f}, s * 0.06f, Tinted(0x5A3B00, t));
}

// Lays the truck out on a grid 10 units wide and 5 high, facing right. Without `trailer` the white
// box gives way to a low body in the cab's colour, and one wheel is dropped.
void Truck(const Painter& p, const Frame& f, Color t, unsigned body, bool trailer) {
    const float w = f.W(), h = f.H();
    // The largest unit that fits both ways, so the truck keeps its shape and is centred in what is
    // left. A 200 by 50 frame gives u = min(20, 10) = 10 and moves the drawing 50 pixels in from
    // the left.
    const float u = std::min(w / 10.0f, h / 5.0f);
    const ImVec2 base = {f.min.x + (w - 10 * u) * 0.5f, f.min.y + (h - 5 * u) * 0.5f};
    auto at = [&](float x, float y) { return ImVec2{base.x + x * u, base.y + y * u}; };
    p.list->AddRectFilled(at(0.3f, 4.2f), at(9.7f, 4.6f), Tinted(0x000000, t, 0.3f), u);
    if (trailer) {
        p.Gradient(at(0.2f, 0.6f), at(6.2f, 3.6f), Tinted(0xF4F4F4, t), Tinted(0xC9CED6, t),
                   u * 0.2f);
        p.list->AddRect(at(0.2f, 0.6f), at(6.2f, 3.6f), Tinted(0x5B6470, t), u * 0.2f, 0, u * 0.1f);
    } else {
        p.Gradient(at(0.6f, 1.6f), at(6.2f, 3.6f), Tinted(body, t), Tinted(0x333333, t), u * 0.2f);
    }
    p.list->AddRectFilled(at(6.0f, 3.0f), at(6.6f, 3.6f), Tinted(0x2B2B2B, t));
    p.Gradient(at(6.4f, 1.0f), at(9.6f, 3.7f), Tinted(body, t), Tinted(body, t, 0.85f), u * 0.4f);
    p.list->AddRectFilled(at(7.7f, 1.3f), at(9.3f, 2.3f), Tinted(0x9FD8FF, t), u * 0.2f);
    p.list->AddRectFilled(at(9.3f, 3.0f), at(9.8f, 3.4f), Tinted(0xFFE680, t), u * 0.1f);
    p.list->AddRectFilled(at(6.6f, 0.4f), at(6.9f, 1.2f), Tinted(0x555555, t));
    for (float x : {1.6f, 3.0f, 7.6f, 8.8f}) {
        // Of the four positions just 1.6 lies below 2, so a truck without the box stands on three
        // wheels.
        if (!trailer && x < 2) continue;
        p.list->AddCircleFilled(at(x, 3.8f), u * 0.62f, Tinted(0x1E1E1E, t), 20);
        p.list->AddCircleFilled(at(x, 3.8f), u * 0.28f, Tinted(0xA8ADB5, t), 12);
    }
}

// Painted from back to front, each layer hiding the lower edge of the one before: sky, stars or
// sun, mountains, hills, ground, road. The hills at the two ends reach past the frame's sides, so
// a caller that needs a sharp edge has to clip.
void Landscape(const Painter& p, const Frame& f, Color t, unsigned skyTop, unsigned skyBottom,
               unsigned hills, unsigned ground, bool night) {
    p.list->AddRectFilledMultiColor(f.min, f.At(1, 0.62f), Tinted(skyTop, t), Tinted(skyTop, t),
                                    Tinted(skyBottom, t), Tinted(skyBottom, t));
    if (night) {
        for (int i = 0; i < 40; ++i) {
            // The stars come from their index, not from a random source, so they stay put from
            // frame to frame. Star 10, for example, lands at x = fmod(1.42, 1) = 0.42 and y =
            // fmod(0.71, 0.5) = 0.21.
            const float x = std::fmod(i * 0.137f + 0.05f, 1.0f);
            const float y = std::fmod(i * 0.071f, 0.5f);
            p.list->AddCircleFilled(f.At(x, y), 1.5f + (i % 3), Tinted(0xFFFFFF, t, 0.8f));
        }
        p.list->AddCircleFilled(f.At(0.8f, 0.15f), f.S() * 0.06f, Tinted(0xF4F1DE, t), 32);
    } else {
        p.list->AddCircleFilled(f.At(0.78f, 0.2f), f.S() * 0.09f, Tinted(0xFFF1A8, t, 0.9f), 40);
    }
    // Far mountains, near hills, the ground and a road with its dashes.
    std::vector<ImVec2> ridge;
    // Thirteen points make twelve mountain slices. The sine of the index gives uneven but
    // repeatable heights between 0.42 and 0.52 of the frame: point 0 is at 0.42, point 1 at about
    // 0.52.
    for (int i = 0; i <= 12; ++i) {
        const float x = i / 12.0f;
        ridge.push_back(f.At(x, 0.42f + 0.1f * std::fabs(std::sin(i * 1.7f))));
    }
    // One quad per pair of neighbours, down to a common base line; the mountains are too jagged
    // for a single convex polygon.
    for (size_t i = 0; i + 1 < ridge.size(); ++i)
        p.list->AddQuadFilled(ridge[i], ridge[i + 1], {ridge[i + 1].x, f.At(0, 0.63f).y},
                              {ridge[i].x, f.At(0, 0.63f).y}, Tinted(hills, t, 0.6f));
    // The centres are 0.2 of the width apart and the radius is 0.14, so neighbours overlap into
    // one range. The ground, drawn next from 0.66 down, cuts off their lower parts.
    for (int i = 0; i < 6; ++i)
        p.list->AddCircleFilled(f.At(i / 5.0f, 0.7f), f.W() * 0.14f, Tinted(hills, t), 40);
    p.list->AddRectFilled(f.At(0, 0.66f), f.max, Tinted(ground, t));
    p.list->AddRectFilled(f.At(0, 0.78f), f.At(1, 0.9f), Tinted(0x3C3F44, t));
    for (int i = 0; i < 10; ++i) {
        // The dashes drift right by 5 percent of the width each second and wrap after 1.1 widths,
        // from 1.05 back to -0.05. A dash is 0.04 wide, so both ends of the jump lie outside the
        // frame.
        const float x = std::fmod(i / 9.0f + static_cast<float>(p.time) * 0.05f, 1.1f) - 0.05f;
        p.list->AddRectFilled(f.At(x, 0.835f), f.At(x + 0.04f, 0.845f), Tinted(0xF2D04B, t));
    }
}

// An arrow head pointing at `degrees` (0 up, 90 right) about `c`.
void Pointer(const Painter& p, ImVec2 c, float size, float degrees, ImU32 colour) {
    // Degrees to radians. With y pointing down this rotation runs clockwise on the screen: the tip
    // (0, -1) turned by 90 degrees ends at (1, 0), to the right.
    const float a = degrees * 0.0174533f;
    auto at = [&](float x, float y) {
        return ImVec2{c.x + (x * std::cos(a) - y * std::sin(a)) * size,
                      c.y + (x * std::sin(a) + y * std::cos(a)) * size};
    };
    // The notch at the tail makes the head concave, so it is built from two mirrored triangles
    // that meet along its axis.
    p.list->AddTriangleFilled(at(0, -1), at(0.8f, 0.75f), at(0, 0.35f), colour);
    p.list->AddTriangleFilled(at(0, -1), at(0, 0.35f), at(-0.8f, 0.75f), colour);
}

// The radius is a little under half the shorter side, which leaves room for the stroke of the rim
// inside the frame. Callers draw their sign afterwards, on top.
void RoundButton(const Painter& p, const Frame& f, Color t) {
    const ImVec2 c = f.At(0.5f, 0.5f);
    const float r = f.S() * 0.47f;
    p.list->AddCircleFilled({c.x, c.y + r * 0.08f}, r, Tinted(0x000000, t, 0.35f * t.a), 48);
    p.list->AddCircleFilled(c, r, Tinted(0x343A40, t, 0.75f), 48);
    p.list->AddCircle(c, r, Tinted(0xFFFFFF, t, 0.7f), 48, std::max(2.0f, r * 0.05f));
}

// A pedal: a ribbed plate in its colour with a sign on it.
void Pedal(const Painter& p, const Frame& f, Color t, unsigned colour, const char* sign) {
    // Taken from the width alone, as pedals are expected to be higher than wide; Gradient still
    // limits it to half the shorter side.
    const float r = f.W() * 0.18f;
    p.list->AddRectFilled({f.min.x + 4, f.min.y + 8}, {f.max.x + 4, f.max.y + 8},
                          Tinted(0x000000, t, 0.35f), r);
    p.Gradient(f.min, f.max, Tinted(0x495057, t, 0.9f), Tinted(0x212529, t, 0.9f), r);
    const Frame plate{f.At(0.12f, 0.08f), f.At(0.88f, 0.92f)};
    // The lower end is the same colour at 70 percent brightness, with the tint's alpha, so the
    // plate fades along with the rest of the pedal.
    p.Gradient(plate.min, plate.max, Tinted(colour, t),
               Tinted(colour, Color{0.7f, 0.7f, 0.7f, t.a}), r * 0.7f);
    // Five ribs at one sixth to five sixths of the plate's height, which keeps both its ends
    // clear.
    for (int i = 1; i < 6; ++i) {
        const float y = plate.min.y + plate.H() * static_cast<float>(i) / 6.0f;
        p.list->AddLine({plate.min.x + plate.W() * 0.15f, y}, {plate.max.x - plate.W() * 0.15f, y},
                        Tinted(0x000000, t, 0.25f), std::max(2.0f, plate.H() * 0.02f));
    }
    if (!p.bold) return;
    const float size = plate.W() * 0.5f;
    // The limit of 1e9 and the wrap width of 0 mean no limit and no wrapping, so this is the
    // sign's plain size, used to centre it on the plate.
    const ImVec2 ts = p.bold->CalcTextSizeA(size, 1e9f, 0, sign);
    const ImVec2 c = plate.At(0.5f, 0.5f);
    p.list->AddText(p.bold, size, {c.x - ts.x / 2, c.y - ts.y / 2}, Tinted(0xFFFFFF, t, 0.9f),
                    sign);
}

// A white character centred on a coloured disc. Without a bold font the disc is still drawn, so
// the icon keeps its colour but has no sign.
void Glyph(const Painter& p, const Frame& f, Color t, unsigned colour, const char* glyph) {
    const ImVec2 c = f.At(0.5f, 0.5f);
    const float r = f.S() * 0.45f;
    p.list->AddCircleFilled(c, r, Tinted(colour, t), 32);
    if (!p.bold) return;
    const float size = r * 1.3f;
    const ImVec2 ts = p.bold->CalcTextSizeA(size, 1e9f, 0, glyph);
    p.list->AddText(p.bold, size, {c.x - ts.x * 0.5f, c.y - ts.y * 0.5f}, Tinted(0xFFFFFF, t),
                    glyph);
}

void Logo(const Painter& p, const Frame& f, Color t) {
    const char* title = "HAUL ROUTE";
    // Title and subtitle both use the bold font, so without it the logo draws nothing at all.
    if (!p.bold) return;
    // `size` made smaller where `text` would be wider than the frame; returns the text's size.
    auto fit = [&](const char* text, float& size) {
        ImVec2 ts = p.bold->CalcTextSizeA(size, 1e9f, 0, text);
        // Scaled by the ratio of allowed to measured width: in a frame 400 wide a text of 500 is
        // cut to 380, a factor of 0.76. It is measured again because the caller centres by the
        // returned size.
        if (ts.x > f.W() * 0.95f) {
            size *= f.W() * 0.95f / ts.x;
            ts = p.bold->CalcTextSizeA(size, 1e9f, 0, text);
        }
        return ts;
    };
    float size = f.H() * 0.62f;
    const ImVec2 ts = fit(title, size);
    // Taking 0.35 of the spare height rather than half sets the title above the middle and leaves
    // room for the subtitle.
    const ImVec2 at = {f.min.x + (f.W() - ts.x) * 0.5f, f.min.y + (f.H() - ts.y) * 0.35f};
    // The outline is nine dark copies, moved by -o, 0 and o each way and then down by o, with the
    // bright title drawn last on top. Vertically they lie at 0, o and 2o, so the edge is heavier
    // below, like a raised letter.
    const float o = std::max(2.0f, size * 0.06f);
    for (float dx : {-o, 0.0f, o})
        for (float dy : {-o, 0.0f, o})
            p.list->AddText(p.bold, size, {at.x + dx, at.y + dy + o}, Tinted(0x3A1D00, t), title);
    p.list->AddText(p.bold, size, at, Tinted(0xFFB21E, t), title);
    // The name is the brand's, the same in every language; the line under it is not.
    const std::string sub = Tr("logo.subtitle");
    // Starts from the title's size after fitting, so both shrink together, and is then fitted on
    // its own because a translation may be longer than the title.
    float subSize = size * 0.3f;
    const ImVec2 ss = fit(sub.c_str(), subSize);
    p.list->AddText(p.bold, subSize, {f.min.x + (f.W() - ss.x) * 0.5f, at.y + ts.y * 0.95f},
                    Tinted(0xFFFFFF, t), sub.c_str());
}

// `turn` is the share of full lock, positive clockwise. The wheel is drawn from circles and lines
// computed at that angle, since nothing here is a picture that could be rotated.
void WheelLook(const Painter& p, const Frame& f, Color t, float turn) {
    const ImVec2 c = f.At(0.5f, 0.5f);
    const float r = f.S() * 0.46f;
    const float a = turn * 2.1f;  // a full lock turns the wheel by 120 degrees
    // A point on the rim at `degrees` from the top, clockwise, with the wheel's turn added.
    auto spoke = [&](float degrees) {
        const float d = degrees * 0.0174533f + a;
        return ImVec2{c.x + std::sin(d) * r * 0.86f, c.y - std::cos(d) * r * 0.86f};
    };
    p.list->AddCircleFilled({c.x, c.y + r * 0.06f}, r, Tinted(0x000000, t, 0.3f), 64);
    p.list->AddCircle(c, r * 0.86f, Tinted(0x212529, t), 64, r * 0.22f);
    p.list->AddCircle(c, r * 0.86f, Tinted(0x495057, t), 64, r * 0.08f);
    // There is no spoke at the top: the yellow mark sits there and shows at a glance how far the
    // wheel is turned.
    for (const float d : {90.0f, 180.0f, 270.0f})
        p.list->AddLine(c, spoke(d), Tinted(0x343A40, t), r * 0.16f);
    p.list->AddCircleFilled(c, r * 0.24f, Tinted(0x495057, t), 32);
    p.list->AddCircleFilled(spoke(0), r * 0.09f, Tinted(0xFFD43B, t), 16);
}

// Built once, on the first call, and shared by all painters after that. The looks therefore must
// not hold anything of one painter; what changes from frame to frame reaches them through their
// arguments.
const std::map<std::string, Look>& Looks() {
    static const std::map<std::string, Look> looks = [] {
        std::map<std::string, Look> m;
        // Returns a look that keeps its own copies of the three colours. The copy is needed
        // because these parameters are gone by the time the look is called.
        auto panel = [](unsigned top, unsigned bottom, unsigned border) {
            return [=](const Painter& p, const Frame& f, Color t) {
                Panel(p, f, t, top, bottom, border);
            };
        };
        for (const char* n : {"DialogPanel", "ConsentPanel", "OfflinePanel", "StorePanel",
                              "SettingsPanel", "DailyRewardPanel", "NoticePanel"})
            m[n] = panel(0x24456E, 0x132840, 0x6FA8DC);
        m["RewardPanel"] = panel(0x3E7B2E, 0x1E4514, 0xB7F28A);
        m["ToastPanel"] = panel(0x2B2B2B, 0x151515, 0x8A8A8A);
        m["DayCard"] = panel(0x3B6EA8, 0x23466F, 0x9CC7F2);
        m["StatusPlate"] = [](const Painter& p, const Frame& f, Color t) {
            p.list->AddRectFilled(f.min, f.max, Tinted(0x000000, t, 0.65f), f.H() * 0.3f);
        };
        for (const char* n : {"SplashBarBack", "LoadingBarBack", "StatBarBack"})
            m[n] = [](const Painter& p, const Frame& f, Color t) {
                Bar(p, f, t, 0x1B1F26, 0x2E3540);
                p.list->AddRect(f.min, f.max, Tinted(0x000000, t, 0.6f), f.H() * 0.5f, 0, 2);
            };
        // Always drawn at full length; a partly filled bar comes from Sprite's clip, so the left
        // end keeps its round shape at any amount.
        m["SplashBarFill"] = m["LoadingBarFill"] = [](const Painter& p, const Frame& f, Color t) {
            Bar(p, f, t, 0xFFD23F, 0xF08A00);
        };
        m["StatBarFill"] = [](const Painter& p, const Frame& f, Color t) {
            Bar(p, f, t, 0x9BE15D, 0x3FA34D);
        };
        // The tint is the colour itself here, so a fade is made by changing the tint's alpha.
        m["FaderPlain"] = [](const Painter& p, const Frame& f, Color t) {
            p.list->AddRectFilled(f.min, f.max, Pack(t));
        };
        m["MenuBackground1"] = [](const Painter& p, const Frame& f, Color t) {
            Landscape(p, f, t, 0x3D8BFF, 0xBFE3FF, 0x4F9A45, 0x6DBE4B, false);
        };
        m["MenuBackground2"] = [](const Painter& p, const Frame& f, Color t) {
            Landscape(p, f, t, 0x5B2A86, 0xFF9A5A, 0x6B4A3A, 0xC98D4E, false);
        };
        m["MenuBackground3"] = [](const Painter& p, const Frame& f, Color t) {
            Landscape(p, f, t, 0x06122B, 0x23406E, 0x1B2E3F, 0x26402F, true);
        };
        m["LevelThumbnail"] = [](const Painter& p, const Frame& f, Color t) {
            // Clips to the exact rectangle, because Sprite leaves a 12 pixel margin around it and
            // the outer hills would show there beside the card.
            p.list->PushClipRect(f.min, f.max, true);
            Landscape(p, f, t, 0x3D8BFF, 0xBFE3FF, 0x4F9A45, 0x6DBE4B, false);
            p.list->PopClipRect();
        };
        m["LoadingBackground"] = [](const Painter& p, const Frame& f, Color t) {
            p.list->AddRectFilledMultiColor(f.min, f.max, Tinted(0x0E2A47, t), Tinted(0x0E2A47, t),
                                            Tinted(0x04101D, t), Tinted(0x04101D, t));
            Truck(p, Frame{f.At(0.3f, 0.25f), f.At(0.7f, 0.55f)}, t, 0xE8590C, true);
        };
        m["GarageBackground"] = [](const Painter& p, const Frame& f, Color t) {
            p.list->AddRectFilledMultiColor(f.min, f.At(1, 0.68f), Tinted(0x34404F, t),
                                            Tinted(0x34404F, t), Tinted(0x1C232C, t),
                                            Tinted(0x1C232C, t));
            // Eight wall panels at a pitch of 0.125 and 0.10 wide: the first spans 0.01 to 0.11,
            // the last 0.885 to 0.985.
            for (int i = 0; i < 8; ++i)
                p.list->AddRectFilled(f.At(i / 8.0f + 0.01f, 0.05f), f.At(i / 8.0f + 0.11f, 0.6f),
                                      Tinted(0x3E4C5E, t, 0.6f), 6);
            p.list->AddRectFilledMultiColor(f.At(0, 0.68f), f.max, Tinted(0x4A4F57, t),
                                            Tinted(0x4A4F57, t), Tinted(0x23262B, t),
                                            Tinted(0x23262B, t));
            p.list->AddCircleFilled(f.At(0.5f, 0.76f), f.W() * 0.22f, Tinted(0xFFF3C4, t, 0.08f),
                                    64);
        };
        m["LevelSelectionBackground"] = [](const Painter& p, const Frame& f, Color t) {
            // The corners are given clockwise from the upper left, so this runs across as well as
            // down: brightest at the upper right, darkest at the lower right.
            p.list->AddRectFilledMultiColor(f.min, f.max, Tinted(0x2F6B3A, t), Tinted(0x3F8A47, t),
                                            Tinted(0x24522C, t), Tinted(0x2F6B3A, t));
            // The two ends of each line advance by different steps, so the lines fan out instead
            // of forming a square grid. The first flat one falls from 0.05 on the right to 0.15 on
            // the left, the last is level at 1.
            for (int i = 0; i < 6; ++i) {
                p.list->AddLine(f.At(0, 0.15f + i * 0.17f), f.At(1, 0.05f + i * 0.19f),
                                Tinted(0xD9C89A, t, 0.35f), 10);
                p.list->AddLine(f.At(0.1f + i * 0.18f, 0), f.At(0.05f + i * 0.2f, 1),
                                Tinted(0xD9C89A, t, 0.25f), 8);
            }
        };
        m["SplashLogo"] = m["MenuLogo"] = Logo;
        // The coin is sized by the height and kept at the left end. At a height of 100 its radius
        // is 42 and its centre 50 from the left, and the rest of a wide rectangle stays empty.
        m["CoinIcon"] = [](const Painter& p, const Frame& f, Color t) {
            const float r = f.H() * 0.42f;
            Coin(p, {f.min.x + r + f.H() * 0.08f, f.min.y + f.H() * 0.5f}, r, t);
        };
        m["PriceTag"] = [](const Painter& p, const Frame& f, Color t) {
            p.Gradient(f.min, f.max, Tinted(0xFFD84D, t), Tinted(0xF2A900, t), f.H() * 0.3f);
            Coin(p, {f.min.x + f.H() * 0.5f, f.min.y + f.H() * 0.5f}, f.H() * 0.32f, t);
        };
        m["LockIcon"] = m["LevelCardLock"] = Lock;
        m["IconInfo"] = [](const Painter& p, const Frame& f, Color t) {
            Glyph(p, f, t, 0x2F80ED, "i");
        };
        m["IconSuccess"] = [](const Painter& p, const Frame& f, Color t) {
            Glyph(p, f, t, 0x27AE60, "\xE2\x9C\x93");
        };
        m["IconWarning"] = [](const Painter& p, const Frame& f, Color t) {
            Glyph(p, f, t, 0xF2994A, "!");
        };
        m["IconError"] = [](const Painter& p, const Frame& f, Color t) {
            Glyph(p, f, t, 0xEB5757, "\xC3\x97");
        };
        // The signs beside a yes and a no: a tick and a cross, so the two buttons differ in
        // shape as well as in their green and red.
        m["SignYes"] = [](const Painter& p, const Frame& f, Color t) {
            const ImVec2 points[] = {f.At(0.12f, 0.55f), f.At(0.4f, 0.82f), f.At(0.88f, 0.2f)};
            // Flags of 0 leave the line open; a closed one would join the end of the tick back to
            // its start.
            p.list->AddPolyline(points, 3, Tinted(0xFFFFFF, t), 0, f.S() * 0.16f);
        };
        m["SignNo"] = [](const Painter& p, const Frame& f, Color t) {
            const float w = f.S() * 0.16f;
            p.list->AddLine(f.At(0.18f, 0.18f), f.At(0.82f, 0.82f), Tinted(0xFFFFFF, t), w);
            p.list->AddLine(f.At(0.82f, 0.18f), f.At(0.18f, 0.82f), Tinted(0xFFFFFF, t), w);
        };
        m["IconQuestion"] = [](const Painter& p, const Frame& f, Color t) {
            Glyph(p, f, t, 0x9B51E0, "?");
        };
        m["LevelCardFrame"] = [](const Painter& p, const Frame& f, Color t) {
            p.list->AddRect(f.min, f.max, Tinted(0xFFFFFF, t, 0.9f), 18, 0, 6);
        };
        m["LevelCardOpen"] = [](const Painter& p, const Frame& f, Color t) {
            p.list->AddRectFilled(f.min, f.max, Tinted(0x2ECC71, t, 0.35f), 18);
        };
        m["LevelCardPlay"] = [](const Painter& p, const Frame& f, Color t) {
            const ImVec2 c = f.At(0.5f, 0.42f);
            const float s = f.S() * 0.22f;
            p.list->AddCircleFilled(c, s * 1.4f, Tinted(0xFFFFFF, t, 0.9f), 32);
            p.list->AddTriangleFilled({c.x - s * 0.5f, c.y - s * 0.7f},
                                      {c.x - s * 0.5f, c.y + s * 0.7f}, {c.x + s * 0.8f, c.y},
                                      Tinted(0x27AE60, t));
        };
        m["DayClaimedMark"] = [](const Painter& p, const Frame& f, Color t) {
            // Darkens the card underneath, then puts the tick on the middle of it, so this has to
            // be drawn after the card.
            p.list->AddRectFilled(f.min, f.max, Tinted(0x000000, t, 0.45f), 20);
            Glyph(p, Frame{f.At(0.3f, 0.3f), f.At(0.7f, 0.7f)}, t, 0x27AE60, "\xE2\x9C\x93");
        };
        m["DayTodayMark"] = [](const Painter& p, const Frame& f, Color t) {
            // The border's alpha swings between 0.2 and 1 about every 1.6 seconds, so it never
            // vanishes. The sine is taken in double before narrowing, which keeps it smooth when
            // the time has grown large.
            const float pulse = 0.6f + 0.4f * static_cast<float>(std::sin(p.time * 4));
            p.list->AddRect(f.min, f.max, Tinted(0xFFD23F, t, pulse), 20, 0, 8);
        };
        m["ModeCargoTransport"] = [](const Painter& p, const Frame& f, Color t) {
            Panel(p, f, t, 0xF39C12, 0xB9650A, 0xFFE0A3);
            Truck(p, Frame{f.At(0.1f, 0.12f), f.At(0.9f, 0.7f)}, t, 0x2D6CDF, true);
        };
        m["ModeTrailerParking"] = [](const Painter& p, const Frame& f, Color t) {
            Panel(p, f, t, 0x2D9CDB, 0x1B5F8A, 0xBFE6FF);
            p.list->AddRect(f.At(0.12f, 0.14f), f.At(0.88f, 0.7f), Tinted(0xFFFFFF, t, 0.8f), 8, 0,
                            6);
            if (p.bold)
                p.list->AddText(p.bold, f.H() * 0.4f, f.At(0.4f, 0.18f), Tinted(0xFFFFFF, t, 0.9f),
                                "P");
        };
        // The trucks' pictures, in the cab colours trucks.json gives the trucks themselves.
        const std::pair<const char*, unsigned> trucks[] = {
            {"truck_rover", 0xD63031},     {"truck_bison", 0x0984E3}, {"truck_hauler", 0x00B894},
            {"truck_ridgeback", 0xFDCB6E}, {"truck_titan", 0x6C5CE7}, {"truck_mammoth", 0xE17055}};
        // Each look keeps its own copy of the colour, as the array ends with this function while
        // the looks live on.
        for (const auto& [name, c] : trucks)
            m[name] = [c](const Painter& p, const Frame& f, Color t) { Truck(p, f, t, c, true); };
        m["prize_coins_small"] = [](const Painter& p, const Frame& f, Color t) {
            Coin(p, f.At(0.5f, 0.5f), f.S() * 0.3f, t);
        };
        m["prize_coins_medium"] = [](const Painter& p, const Frame& f, Color t) {
            Coin(p, f.At(0.38f, 0.55f), f.S() * 0.26f, t);
            Coin(p, f.At(0.62f, 0.45f), f.S() * 0.26f, t);
        };
        m["prize_coins_large"] = [](const Painter& p, const Frame& f, Color t) {
            Coin(p, f.At(0.3f, 0.6f), f.S() * 0.24f, t);
            Coin(p, f.At(0.7f, 0.6f), f.S() * 0.24f, t);
            Coin(p, f.At(0.5f, 0.38f), f.S() * 0.24f, t);
        };
        m["prize_truck_bison"] = [](const Painter& p, const Frame& f, Color t) {
            Truck(p, f, t, 0x0984E3, false);
        };
        m["prize_truck_hauler"] = [](const Painter& p, const Frame& f, Color t) {
            Truck(p, f, t, 0x00B894, false);
        };
        m["ObjectivePanel"] = m["PausePanel"] = panel(0x24456E, 0x132840, 0x6FA8DC);
        m["LevelCompletePanel"] = panel(0x2F7D32, 0x16461A, 0xB2F2BB);
        m["LevelFailedPanel"] = panel(0x8A2C2C, 0x4A1414, 0xFFA8A8);
        m["TimerPanel"] = [](const Painter& p, const Frame& f, Color t) {
            p.list->AddRectFilled(f.min, f.max, Tinted(0x000000, t, 0.55f), f.H() * 0.3f);
            p.list->AddRect(f.min, f.max, Tinted(0xFFD43B, t, 0.8f), f.H() * 0.3f, 0, 3);
        };
        m["GuideArrow"] = [](const Painter& p, const Frame& f, Color t) {
            Pointer(p, f.At(0.5f, 0.5f), f.S() * 0.45f, 0, Tinted(0xFFD43B, t));
        };
        // Reads the painter's minimap texture, marks and heading as they are at the time of the
        // call. The order is shadow, map, rim, marks, own arrow, so marks on the rim cover it and
        // the arrow in the middle covers everything.
        m["MinimapFrame"] = [](const Painter& p, const Frame& f, Color t) {
            const float r = f.S() * 0.5f;
            const ImVec2 c = f.At(0.5f, 0.5f);
            p.list->AddCircleFilled({c.x + 4, c.y + 6}, r, Tinted(0x000000, t, 0.35f), 64);
            // The texture coordinates are flipped from top to bottom: a rendered OpenGL image has
            // its first row at the bottom, while the screen's y runs down. The rounding of r on a
            // square of side 2r makes the map a circle. Without a texture a plain disc stands in.
            if (p.minimap)
                p.list->AddImageRounded(p.minimap, {c.x - r, c.y - r}, {c.x + r, c.y + r}, {0, 1},
                                        {1, 0}, Pack(t), r);
            else
                p.list->AddCircleFilled(c, r, Tinted(0x2B3A2B, t), 64);
            p.list->AddCircle(c, r, Tinted(0xF8F9FA, t), 64, std::max(3.0f, r * 0.04f));
            // The marked places (+x to the right, +z up): a dot on the map, or an arrow on its
            // rim pointing the way to one beyond it.
            for (const MapMark& m : p.minimapMarks) {
                const ImU32 colour =
                    Pack({m.colour.r * t.r, m.colour.g * t.g, m.colour.b * t.b, m.colour.a * t.a});
                // Pulls the marks in so that they stay about inside the disc. At distance 1 a dot
                // reaches 0.92 + 0.075 = 0.995 of the radius and an arrow's tip 0.86 + 0.16 =
                // 1.02.
                const float inside = m.place.onMap ? 0.92f : 0.86f;
                // The mark's y points up the map and the screen's down, hence the minus.
                const ImVec2 at{c.x + m.place.x * r * inside, c.y - m.place.y * r * inside};
                auto square = [&](ImVec2 centre, float half) {
                    // A dark rim of 35 percent of the half side keeps the square readable on any
                    // map colour; the round marks and the arrows get theirs from a larger dark
                    // shape underneath.
                    const float rim = half * 0.35f;
                    p.list->AddRectFilled({centre.x - half - rim, centre.y - half - rim},
                                          {centre.x + half + rim, centre.y + half + rim},
                                          Tinted(0x111111, t));
                    p.list->AddRectFilled({centre.x - half, centre.y - half},
                                          {centre.x + half, centre.y + half}, colour);
                };
                // The destination is a square and other places are dots, so shape tells them apart
                // as well as colour.
                if (m.place.onMap && m.destination) {
                    square(at, r * 0.055f);
                } else if (m.place.onMap) {
                    p.list->AddCircleFilled(at, r * 0.075f, Tinted(0x111111, t), 20);
                    p.list->AddCircleFilled(at, r * 0.055f, colour, 20);
                } else {
                    const float bearing = HeadingDegrees(m.place.x, m.place.y);
                    Pointer(p, at, r * 0.16f, bearing, Tinted(0x111111, t));
                    Pointer(p, at, r * 0.12f, bearing, colour);
                    // The destination's arrow stands on a square, pulled in towards the centre.
                    if (m.destination)
                        square({c.x + m.place.x * r * 0.7f, c.y - m.place.y * r * 0.7f}, r * 0.04f);
                }
            }
            Pointer(p, c, r * 0.12f, p.minimapHeading, Tinted(0xFF3B30, t));
        };
        m["PedalAccel"] = [](const Painter& p, const Frame& f, Color t) {
            Pedal(p, f, t, 0x2F9E44, "\xE2\x96\xB2");
        };
        m["PedalBrake"] = [](const Painter& p, const Frame& f, Color t) {
            Pedal(p, f, t, 0xC92A2A, "\xE2\x96\xBC");
        };
        m["ArrowLeft"] = [](const Painter& p, const Frame& f, Color t) {
            RoundButton(p, f, t);
            Pointer(p, f.At(0.5f, 0.5f), f.S() * 0.26f, -90, Tinted(0xFFFFFF, t));
        };
        m["ArrowRight"] = [](const Painter& p, const Frame& f, Color t) {
            RoundButton(p, f, t);
            Pointer(p, f.At(0.5f, 0.5f), f.S() * 0.26f, 90, Tinted(0xFFFFFF, t));
        };
        // The sprite shows the wheel straight. A wheel that follows the steering is drawn by the
        // SteeringWheel function further down, which takes the turn.
        m["SteeringWheel"] = [](const Painter& p, const Frame& f, Color t) {
            WheelLook(p, f, t, 0);
        };
        // The tint is multiplied into the green, and the button is always shown at rest: not hot,
        // not pressed, enabled.
        m["ButtonGreen"] = [](const Painter& p, const Frame& f, Color t) {
            p.ButtonFace(f.min, f.max, Color{t.r * 0.25f, t.g * 0.68f, t.b * 0.3f, t.a}, false,
                         false, true);
        };
        m["ButtonRed"] = [](const Painter& p, const Frame& f, Color t) {
            p.ButtonFace(f.min, f.max, Color{t.r * 0.85f, t.g * 0.2f, t.b * 0.2f, t.a}, false,
                         false, true);
        };
        return m;
    }();
    return looks;
}

// The unit of line breaking: text without spaces in one colour and weight, with what stood before
// it kept as flags. Layout decides whether a space takes up any width.
struct Word {
    std::string text;
    Color color;
    bool bold = false;
    bool spaceBefore = false;
    bool newline = false;  // a line break before the word
};

// Splits the runs at spaces and line breaks. Several spaces, or several line breaks, in a row
// count as one, and those after the last word are dropped.
std::vector<Word> Words(const std::vector<TextRun>& runs) {
    std::vector<Word> out;
    // Kept outside the loop so that they carry over from one run to the next: in "Pay " followed
    // by a bold "now", the second word still knows of the space before it.
    bool space = false, newline = false;
    for (const TextRun& r : runs) {
        std::string cur;
        auto push = [&] {
            // Returns before the flags are cleared, so they wait for the next real word.
            if (cur.empty()) return;
            out.push_back({cur, r.color, r.bold, space, newline});
            cur.clear();
            space = newline = false;
        };
        for (char ch : r.text) {
            if (ch == ' ') {
                push();
                space = true;
            } else if (ch == '\n') {
                push();
                newline = true;
                // A space before a line break is forgotten. One after it may set the flag again,
                // but layout starts a new line at its left edge regardless.
                space = false;
            } else {
                cur += ch;
            }
        }
        // A run's end also ends the word, since a word has a single colour and weight. Parts
        // joined without a space then become two words with no gap between them, and a line may
        // break there.
        push();
    }
    return out;
}

}  // namespace

// Clamps each channel, so brightened colours above 1 do not wrap around, and rounds to the nearest
// step: 0.5 becomes 128. `alpha` multiplies the colour's own alpha.
ImU32 Pack(Color c, float alpha) {
    auto b = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

// `rgb` is 0xRRGGBB. Channels are multiplied by the tint, so white leaves them alone: 0xFF8000
// with a tint whose red is 0.5 gives red 128 and green 128. The tint's alpha and `alpha` are
// multiplied too.
ImU32 Tinted(unsigned rgb, Color tint, float alpha) {
    const Color c{((rgb >> 16) & 0xFF) / 255.0f * tint.r, ((rgb >> 8) & 0xFF) / 255.0f * tint.g,
                  (rgb & 0xFF) / 255.0f * tint.b, tint.a};
    return Pack(c, alpha);
}

// ImGui's four-colour rectangle has no rounded corners, so a true gradient is used for square ones
// alone and rounded ones are put together from layers.
void Painter::Gradient(ImVec2 min, ImVec2 max, ImU32 top, ImU32 bottom, float rounding) const {
    if (rounding <= 0.5f) {
        list->AddRectFilledMultiColor(min, max, top, top, bottom, bottom);
        return;
    }
    // A rounded body in the lower colour with the upper colour over its top part.
    rounding = std::min(rounding, std::min(max.x - min.x, max.y - min.y) * 0.5f);
    list->AddRectFilled(min, max, bottom, rounding);
    // The upper colour covers 55 percent of the height, rounded at its top corners and straight
    // along its lower edge.
    const float mid = min.y + (max.y - min.y) * 0.55f;
    list->AddRectFilled(min, {max.x, mid}, top, rounding, ImDrawFlags_RoundCornersTop);
    // The same colour with its alpha byte cleared, so the blend fades out without passing through
    // another hue.
    const ImU32 clearTop = top & 0x00FFFFFF;
    // The blend below the middle stays clear of the bottom corners' curve.
    const float band = std::min((max.y - min.y) * 0.3f, max.y - rounding - mid);
    // At a height of 100 and a rounding of 20 the middle is at 55 and the band is min(30, 25) =
    // 25. With a rounding of half the height, as in Bar, it comes out negative and the two colours
    // meet at a plain edge. Starting one pixel higher hides the seam.
    if (band > 0)
        list->AddRectFilledMultiColor({min.x, mid - 1}, {max.x, mid + band}, top, top, clearTop,
                                      clearTop);
}

namespace {
// The band of the hitch gauge, in shares of the gauge's radius.
constexpr float kBandRadius = 0.85f, kBandWidth = 0.16f;
// Straight up is a straight rig; the fold limits lie 100 degrees either side of it.
float GaugeAngle(float share) {
    // Angles run clockwise from the right on the screen, so -90 is up. A share of 0.5 gives -40
    // degrees, and the clamp stops the needle at -190 and 10.
    return (-90 + std::clamp(share, -1.0f, 1.0f) * 100) * 0.0174533f;
}
}  // namespace

// Centred across the screen and sized by its height alone, so a wider window does not enlarge it.
// At 1920 by 1080 the centre is (960, 756) and the radius 70.2.
GaugePlace HitchGaugePlace(float width, float height) {
    return {{width / 2, height * 0.7f}, height * 0.065f};
}

// `across` runs from -1 at the band's inner edge to 1 at its outer one: for a radius of 100 that
// is 77 to 93. Values beyond stick out past the band, as the hatching does with 1.2.
ImVec2 HitchGaugeBand(GaugePlace g, float share, float across) {
    const float a = GaugeAngle(share);
    const float d = g.radius * (kBandRadius + across * kBandWidth / 2);
    return {g.centre.x + std::cos(a) * d, g.centre.y + std::sin(a) * d};
}

// Shows the hitch angle as a share of the fold limit. `warningShare` is where green turns to red
// on the band, while `warning` just colours the needle, so the caller has to keep the two in
// agreement.
void HitchGauge(const Painter& p, ImVec2 c, float r, float hitchDegrees, float foldDegrees,
                float warningShare, bool warning) {
    const Color t = Color::White();
    const GaugePlace g{c, r};
    // Keeps the division for the needle away from zero when no fold limit is given.
    const float fold = std::max(1.0f, foldDegrees);
    p.list->AddCircleFilled(c, r * 1.12f, Tinted(0x000000, t, 0.55f), 48);
    // Both ends are shares of the fold limit. PathStroke draws the collected arc as an open line
    // and empties the path for the next one.
    auto arc = [&](float from, float to, unsigned colour) {
        p.list->PathArcTo(c, r * kBandRadius, GaugeAngle(from), GaugeAngle(to), 24);
        p.list->PathStroke(Tinted(colour, t), 0, r * kBandWidth);
    };
    arc(-warningShare, warningShare, 0x2F9E44);
    arc(warningShare, 1, 0xE03131);
    arc(-1, -warningShare, 0xE03131);
    // The warning ends are hatched across, like a barrier, so they read as danger to a player
    // who cannot tell their red from the green of the safe middle.
    const float step = (1 - warningShare) / 4;
    for (int side = -1; side <= 1; side += 2)
        for (int i = 0; i < 4; ++i) {
            // Each hatch stands in the middle of one of four equal slices of the warning end: with
            // a warning share of 0.6 they lie at 0.65, 0.75, 0.85 and 0.95, and mirrored on the
            // other side.
            const float share = static_cast<float>(side) * (warningShare + step * (i + 0.5f));
            p.list->AddLine(HitchGaugeBand(g, share, -1.2f), HitchGaugeBand(g, share, 1.2f),
                            Tinted(0x1A1A1A, t), std::max(1.5f, r * 0.06f));
        }
    // At 40 degrees of an 80 degree limit the share is 0.5. A rig folded past the limit leaves the
    // needle at the end of the scale.
    const float a = GaugeAngle(hitchDegrees / fold);
    const unsigned needle = warning ? 0xFF3B30 : 0xF8F9FA;
    p.list->AddLine(c, {c.x + std::cos(a) * r * 0.9f, c.y + std::sin(a) * r * 0.9f},
                    Tinted(needle, t), std::max(2.0f, r * 0.09f));
    p.list->AddCircleFilled(c, r * 0.14f, Tinted(needle, t), 16);
}

// Draws straight into the list, without the lookup, clip and fill of Painter::Sprite.
void SteeringWheel(const Painter& painter, ImVec2 min, ImVec2 max, Color tint, float turn) {
    WheelLook(painter, Frame{min, max}, tint, turn);
}

// False means that the name has no look and nothing was drawn. A known sprite with a fill of 0
// also draws nothing but returns true, so the two cases stay apart for the caller.
bool Painter::Sprite(const std::string& name, ImVec2 min, ImVec2 max, Color tint,
                     float fill) const {
    const auto& looks = Looks();
    const auto it = looks.find(name);
    if (it == looks.end()) return false;
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (fill <= 0) return true;
    // A sprite stays inside its rectangle (with room for its shadow); a fill amount below 1
    // shows its left part.
    const float margin = fill < 1 ? 0 : 12;
    // With a partial fill the margin is dropped, as it would show 12 pixels too many past the
    // fill's edge. A sprite 200 wide at 0.25 is cut 50 pixels from its left. The last argument
    // keeps the clip within the one already set.
    list->PushClipRect({min.x - margin, min.y - margin},
                       {min.x + (max.x - min.x) * fill + margin, max.y + margin}, true);
    // The look gets the whole rectangle even when partly shown, so its shapes are cut and not
    // squeezed. Any clip it pushes must be popped before it returns, or the pop below would take
    // the wrong one.
    it->second(*this, Frame{min, max}, tint);
    list->PopClipRect();
    return true;
}

void Painter::ButtonFace(ImVec2 min, ImVec2 max, Color base, bool hot, bool down,
                         bool enabled) const {
    // Grey replaces the button's colour entirely, but the alpha stays so that a fading screen
    // still fades it.
    if (!enabled) base = Color{0.45f, 0.47f, 0.5f, base.a};
    // Pressed wins over hot, so a button under the pointer darkens when it is pushed.
    const float lift = down ? 0.85f : hot ? 1.12f : 1.0f;
    const Color face{std::min(1.0f, base.r * lift), std::min(1.0f, base.g * lift),
                     std::min(1.0f, base.b * lift), base.a};
    // Taken from the base and not from the lifted face, so the side and border keep their colour
    // while the face reacts.
    const Color dark{base.r * 0.55f, base.g * 0.55f, base.b * 0.55f, base.a};
    const Color light{std::min(1.0f, face.r + 0.18f), std::min(1.0f, face.g + 0.18f),
                      std::min(1.0f, face.b + 0.18f), base.a};
    const float h = max.y - min.y;
    const float r = std::min(h * 0.3f, 26.0f);
    const float depth = std::max(3.0f, h * 0.08f);
    // The face sinks by 60 percent of the depth while the dark slab below stays where it is, so
    // less of the side shows. At a height of 100 the depth is 8 and the press 4.8.
    const float press = down ? depth * 0.6f : 0;
    list->AddRectFilled({min.x, min.y + depth}, {max.x, max.y + depth}, Pack(dark), r);
    Gradient({min.x, min.y + press}, {max.x, max.y + press}, Pack(light), Pack(face), r);
    list->AddRect({min.x, min.y + press}, {max.x, max.y + press}, Pack(dark, 0.9f), r, 0,
                  std::max(1.5f, h * 0.03f));
}

// Lays out rich text with word wrap, shrinks it until it fits, and draws it centred vertically in
// the box. The result tells the size really used, so a caller can match other texts to it, and
// whether something still did not fit.
TextFit Painter::Text(const std::string& text, ImVec2 min, ImVec2 max, float size, Color color,
                      TextAlignment alignment, bool boldText) const {
    // Without text, a usable size or the regular font nothing is drawn. The bold font may be
    // missing: bold words then use the regular one.
    if (text.empty() || size < 1 || !regular) return {size, 0, 0, false};
    const std::vector<Word> words = Words(ParseRichText(text, color, boldText));
    const float width = std::max(1.0f, max.x - min.x);
    const float height = std::max(1.0f, max.y - min.y);
    // Points into `words`, which therefore must stay unchanged until the drawing below is done.
    // `x` is measured from the start of its line, before alignment.
    struct Placed {
        const Word* word;
        float x;
        int line;
    };
    std::vector<Placed> placed;
    std::vector<float> lineWidths;
    bool overflow = false;
    // Lay the words out, shrinking the size until the lines fit (down to half).
    for (int attempt = 0; attempt < 6; ++attempt) {
        placed.clear();
        // There is at least one line from the start, which back() below and the search for the
        // widest line at the end both need.
        lineWidths.assign(1, 0);
        const float space = regular->CalcTextSizeA(size, 1e9f, 0, " ").x;
        overflow = false;
        for (const Word& w : words) {
            ImFont* font = w.bold && bold ? bold : regular;
            // Reported on the first attempt alone, since later ones use the same words in the same
            // fonts.
            if (fonts && attempt == 0) fonts->Want(w.text, font);
            const float ww = font->CalcTextSizeA(size, 1e9f, 0, w.text.c_str()).x;
            // A reference into the vector: the push_back below may move the storage, so it must
            // not be used after that.
            float& lw = lineWidths.back();
            // No gap at the start of a line, so a wrapped line begins flush at its edge.
            const float gap = lw > 0 && w.spaceBefore ? space : 0;
            // In a width of 100, a line of 60 with a gap of 10 and a word of 40 makes 110 and
            // wraps. The test for a line already begun keeps a word wider than the box from
            // leaving an empty line before it.
            if (w.newline || (lw > 0 && lw + gap + ww > width)) {
                lineWidths.push_back(ww);
                placed.push_back({&w, 0, static_cast<int>(lineWidths.size()) - 1});
            } else {
                placed.push_back({&w, lw + gap, static_cast<int>(lineWidths.size()) - 1});
                lw += gap + ww;
            }
            // Wrapping cannot help a word wider than the box, so it forces a smaller size even
            // when the height is enough.
            if (ww > width) overflow = true;
        }
        const float total = static_cast<float>(lineWidths.size()) * size * 1.15f;
        overflow = overflow || total > height;
        // The sixth attempt is kept as it is. Leaving before the size changes matters, because the
        // placed words were measured at the present size; after five steps of 0.88 that is about
        // 0.53 of the first, so 40 ends near 21.
        if (!overflow || attempt == 5) break;
        size *= 0.88f;
    }
    const float lineHeight = size * 1.15f;
    // If the text is still too high, this lies above the box and the text sticks out equally at
    // top and bottom.
    const float top = min.y + (height - static_cast<float>(lineWidths.size()) * lineHeight) * 0.5f;
    const float shadow = std::max(1.0f, size * 0.06f);
    for (const Placed& pl : placed) {
        const float lw = lineWidths[pl.line];
        float x = min.x + pl.x;
        // Each line is shifted by its own spare width; left alignment needs no shift.
        if (alignment == TextAlignment::Center) x += (width - lw) * 0.5f;
        if (alignment == TextAlignment::Right) x += width - lw;
        // The line height has 15 percent of the size to spare, and about half of it goes above the
        // letters.
        const float y = top + static_cast<float>(pl.line) * lineHeight + size * 0.07f;
        ImFont* font = pl.word->bold && bold ? bold : regular;
        const char* s = pl.word->text.c_str();
        // The shadow is drawn first and takes the word's alpha, so fading text does not leave a
        // dark copy behind.
        list->AddText(font, size, {x + shadow * 0.6f, y + shadow},
                      Pack(Color{0, 0, 0, 0.55f}, pl.word->color.a), s);
        list->AddText(font, size, {x, y}, Pack(pl.word->color), s);
    }
    return {size, *std::max_element(lineWidths.begin(), lineWidths.end()),
            static_cast<float>(lineWidths.size()) * lineHeight, overflow};
}

}  // namespace hr::desktop
