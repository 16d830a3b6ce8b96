#include "desktop/WorldView.h"

#include "desktop/Painter.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Widgets.h"

namespace hr::desktop {

namespace {

void Collect(GameObject& o, std::vector<const Image*>& out) {
    if (!o.activeSelf() || o.GetComponent<Canvas>()) return;
    if (const Image* i = o.GetComponent<Image>(); i && i->enabled() && !i->sprite.empty())
        out.push_back(i);
    for (const auto& child : o.children())
        Collect(*child, out);
}

Color Rgb(unsigned rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
}

Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

void Box(const Mat4& base, Vec3 centre, Vec3 size, Color c, std::vector<DrawItem>& items) {
    items.push_back({Shape::Box, base * Mat4::Translate(centre) * Mat4::Scale(size), c});
}

}  // namespace

void AddTruck(const Mat4& base, Color colour, std::vector<DrawItem>& items) {
    const Color dark = Rgb(0x26292E), glass = Rgb(0x1B3A57), steel = Rgb(0x9AA1AB);
    const Color body{colour.r * 0.8f, colour.g * 0.8f, colour.b * 0.8f, 1};
    Box(base, {0, 0.95f, 0}, {8.2f, 0.35f, 1.9f}, dark, items);          // chassis
    Box(base, {3.0f, 2.05f, 0}, {2.1f, 2.1f, 2.4f}, colour, items);      // cab
    Box(base, {3.0f, 3.25f, 0}, {1.7f, 0.35f, 2.3f}, body, items);       // roof fairing
    Box(base, {4.06f, 2.45f, 0}, {0.04f, 0.9f, 2.1f}, glass, items);     // windscreen
    Box(base, {3.2f, 2.45f, 1.21f}, {1.0f, 0.8f, 0.02f}, glass, items);  // side windows
    Box(base, {3.2f, 2.45f, -1.21f}, {1.0f, 0.8f, 0.02f}, glass, items);
    Box(base, {4.1f, 1.2f, 0}, {0.2f, 0.45f, 2.5f}, steel, items);               // bumper
    Box(base, {4.11f, 1.6f, 0.9f}, {0.05f, 0.25f, 0.4f}, Rgb(0xFFE680), items);  // lights
    Box(base, {4.11f, 1.6f, -0.9f}, {0.05f, 0.25f, 0.4f}, Rgb(0xFFE680), items);
    Box(base, {1.9f, 3.0f, 0.95f}, {0.18f, 1.6f, 0.18f}, steel, items);      // exhaust stack
    Box(base, {-1.4f, 2.65f, 0}, {5.6f, 2.9f, 2.5f}, Rgb(0xEEF0F2), items);  // cargo box
    Box(base, {-1.4f, 2.65f, 1.26f}, {4.6f, 0.6f, 0.02f}, colour, items);    // its stripe
    Box(base, {-1.4f, 2.65f, -1.26f}, {4.6f, 0.6f, 0.02f}, colour, items);
    const float wheels[] = {3.1f, 0.6f, -2.6f, -3.7f};
    for (const float x : wheels)
        for (const float z : {1.05f, -1.05f}) {
            const Mat4 at =
                base * Mat4::Translate({x, 0.58f, z}) * Mat4::Rotate(Vec3{1, 0, 0}, 1.5707963f);
            items.push_back({Shape::Cylinder, at * Mat4::Scale({1.16f, 0.45f, 1.16f}), dark});
            items.push_back(
                {Shape::Cylinder, at * Mat4::Scale({0.6f, 0.47f, 0.6f}), steel});  // hub
        }
}

bool BuildWorld(Runtime& runtime, double realSeconds, View3D& view, std::vector<DrawItem>& items) {
    std::vector<const Image*> pictures;
    for (const auto& root : runtime.ActiveScene().roots())
        Collect(*root, pictures);
    if (pictures.empty()) return false;
    // The garage: a floor, a back wall with its doors, a turntable turning slowly.
    Box(Mat4(), {0, -0.1f, 0}, {60, 0.2f, 60}, Rgb(0x3C4048), items);
    Box(Mat4(), {0, 6, -9}, {60, 12, 0.4f}, Rgb(0x2E3A48), items);
    for (const float x : {-9.0f, 0.0f, 9.0f})
        Box(Mat4(), {x, 3.5f, -8.75f}, {7, 7, 0.1f}, Rgb(0x46566A), items);
    items.push_back({Shape::Cylinder, Mat4::Translate({0, 0.05f, 0}) * Mat4::Scale({11, 0.1f, 11}),
                     Rgb(0x5B616B)});
    const Mat4 turn = Mat4::Rotate(Vec3{0, 1, 0}, static_cast<float>(realSeconds * 0.3) + 0.6f);
    for (const Image* p : pictures)
        AddTruck(Mat4::Translate({0, 0.1f, 0}) * turn,
                 Times(Rgb(TruckColour(p->sprite.name)), p->color), items);
    view.eye = {11.5f, 5.0f, 14.0f};
    view.target = {0, 2.2f, 0};
    view.fovYDegrees = 42;
    view.sky = Rgb(0x1C232C);
    view.toLight = {0.35f, 1.0f, 0.55f};
    view.shadowReach = 9;
    return true;
}

}  // namespace hr::desktop
