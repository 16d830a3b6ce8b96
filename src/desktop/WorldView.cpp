/*
 * Gathers the active scene's tractor visuals depth first and, if there is at least one, appends a
 * fixed garage and a parked tractor for each visual to the draw list, then sets the camera and
 * light. With none it returns before touching either output. Items already in the list are kept,
 * so clearing it between frames is up to the caller.
 */
#include "desktop/WorldView.h"

#include "desktop/LevelView.h"
#include "platform/core/Runtime.h"
#include "platform/render/Visual.h"
#include "platform/ui/Widgets.h"

namespace hr::desktop {

namespace {

// An inactive object or a canvas cuts off its whole subtree, while a disabled Visual drops only
// itself: its children are still visited.
void Collect(GameObject& o, std::vector<const Visual*>& out) {
    if (!o.activeSelf() || o.GetComponent<Canvas>()) return;
    if (const Visual* v = o.GetComponent<Visual>();
        v && v->enabled() && v->model == VisualModel::Tractor)
        out.push_back(v);
    for (const auto& child : o.children())
        Collect(*child, out);
}

Color Rgb(unsigned rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1};
}

void Box(const Mat4& base, Vec3 centre, Vec3 size, Color c, std::vector<DrawItem>& items) {
    items.push_back({Shape::Box, base * Mat4::Translate(centre) * Mat4::Scale(size), c});
}

}  // namespace

bool BuildWorld(Runtime& runtime, double realSeconds, View3D& view, std::vector<DrawItem>& items) {
    std::vector<const Visual*> trucks;
    for (const auto& root : runtime.ActiveScene().roots())
        Collect(*root, trucks);
    if (trucks.empty()) return false;
    // The garage: a floor, a back wall with its doors, a turntable turning slowly.
    Box(Mat4(), {0, -0.1f, 0}, {60, 0.2f, 60}, Rgb(0x3C4048), items);
    Box(Mat4(), {0, 6, -9}, {60, 12, 0.4f}, Rgb(0x2E3A48), items);
    // The wall's front face is at z = -9 + 0.2 = -8.8 and a door's back at -8.75 - 0.05 = -8.8, so
    // the doors stand out from the wall.
    for (const float x : {-9.0f, 0.0f, 9.0f})
        Box(Mat4(), {x, 3.5f, -8.75f}, {7, 7, 0.1f}, Rgb(0x46566A), items);
    items.push_back({Shape::Cylinder, Mat4::Translate({0, 0.05f, 0}) * Mat4::Scale({11, 0.1f, 11}),
                     Rgb(0x5B616B)});
    // Taken from the clock, not stepped per frame, so the frame rate does not change the speed: 10
    // seconds give 3.6.
    const Mat4 turn = Mat4::Rotate(Vec3{0, 1, 0}, static_cast<float>(realSeconds * 0.3) + 0.6f);
    for (const Visual* truck : trucks)
        AddParkedTractor(Mat4::Translate({0, 0.1f, 0}) * turn, truck->colour, items);
    view.eye = {11.5f, 5.0f, 14.0f};
    view.target = {0, 2.2f, 0};
    view.fovYDegrees = 42;
    view.sky = Rgb(0x1C232C);
    view.toLight = {0.35f, 1.0f, 0.55f};
    view.shadowReach = 9;
    return true;
}

}  // namespace hr::desktop
