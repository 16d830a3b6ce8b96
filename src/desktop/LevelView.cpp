/*
 * Turns the running scene into a flat list of simple shapes and a camera view for the renderer.
 * RecordPoses keeps the last two poses of each rigid body, and Correction blends them into a
 * matrix that moves whatever hangs on the body to where it should appear between two steps. Build
 * sets the time, the blend fraction, the eye and the renderer first, because the walk through the
 * scene reads them. Walk then passes each visible object to Draw, or to DrawColliders when nothing
 * says how it looks. MapView blends with the fraction the latest Build left behind.
 */
#include "desktop/LevelView.h"

#include <algorithm>
#include <cmath>

#include "desktop/Painter.h"
#include "platform/core/Runtime.h"
#include "platform/minimap/Minimap.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Visual.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/TruckBuilder.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/WheelCollider.h"

namespace hr::desktop {

namespace {

constexpr float kHalfPi = 1.5707963f;

// Takes 0xRRGGBB and scales each byte to 0..1, so 0xFF8000 becomes (1, 0.502, 0).
Color Rgb(unsigned rgb, float alpha = 1) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f,
            alpha};
}

// A box of `size` at `centre` in the space of `base`.
void Box(std::vector<DrawItem>& items, const Mat4& base, Vec3 centre, Vec3 size, Color c,
         Material m = Material::Plain, bool shadow = true) {
    // The size goes in twice, once in the matrix and once as plain numbers beside it. The -1
    // stands where mesh items carry their mesh id.
    items.push_back(
        {Shape::Box, base * Mat4::Translate(centre) * Mat4::Scale(size), c, m, size, -1, shadow});
}

// A round shape standing along `axis` (0 X, 1 Y, 2 Z): `across` wide, `length` long.
void Round(std::vector<DrawItem>& items, Shape shape, const Mat4& base, Vec3 centre, int axis,
           float across, float length, Color c, Material m = Material::Plain) {
    // The shapes stand along Y, so axis 1 needs no turn. The scale is applied before the turn,
    // which is why the length is always the Y of the size.
    Mat4 turn;
    if (axis == 0) turn = Mat4::Rotate(Vec3{0, 0, 1}, kHalfPi);
    if (axis == 2) turn = Mat4::Rotate(Vec3{1, 0, 0}, kHalfPi);
    const Vec3 size{across, length, across};
    items.push_back(
        {shape, base * Mat4::Translate(centre) * turn * Mat4::Scale(size), c, m, size, -1, true});
}

// A wheel at its drawn pose: tyre, rim and hub, its axle along the pose's X.
void Wheel(std::vector<DrawItem>& items, const Mat4& pose, float radius) {
    const Color tyre = Rgb(0x1F2124), rim = Rgb(0xB8BEC6);
    Round(items, Shape::Cylinder, pose, {}, 0, radius * 2, 0.42f, tyre);
    // Each inner part is a little longer along the axle than the one around it (0.42, 0.44, 0.46),
    // so rim and spokes show on both faces instead of being buried in the tyre.
    Round(items, Shape::Cylinder, pose, {}, 0, radius * 1.15f, 0.44f, rim);
    // Spokes, so the wheel is seen to roll.
    for (int i = 0; i < 2; ++i)
        Box(items, pose * Mat4::Rotate(Vec3{1, 0, 0}, kHalfPi * i), {0, 0, 0},
            {0.46f, radius * 1.0f, 0.08f}, Rgb(0x6B7079));
}

// The collider gives its pose in world space as physics left it; multiplying by the correction
// from the left moves the wheel along with its blended body.
Mat4 WheelPose(const WheelCollider& w, const Mat4& correction) {
    Vec3 p;
    Quat q;
    w.GetWorldPose(p, q);
    return correction * Mat4::Pose(p, q);
}

// The tractor unit, facing +Z with its origin on the ground (the truck builder's shape).
void Tractor(std::vector<DrawItem>& items, const Mat4& m, Color paint) {
    const Color dark = Rgb(0x2A2D33), steel = Rgb(0xA9B0B9), glass = Rgb(0x22384F);
    // The trim is the paint at 70 % brightness, so it follows whatever colour the truck is given.
    const Color trim{paint.r * 0.7f, paint.g * 0.7f, paint.b * 0.7f, 1};
    Box(items, m, {0, 1.05f, -0.4f}, {1.1f, 0.35f, 7.2f}, dark);        // frame rails
    Box(items, m, {0, 2.35f, 2.45f}, {2.4f, 2.0f, 2.1f}, paint);        // cab
    Box(items, m, {0, 3.55f, 2.25f}, {2.2f, 0.42f, 1.7f}, trim);        // roof fairing
    Box(items, m, {0, 1.5f, 1.2f}, {2.3f, 0.3f, 0.5f}, dark);           // steps
    // The cab's front is at z = 2.45 + 1.05 = 3.5, and this pane reaches 3.535. Lying slightly
    // proud keeps the two faces from flickering in one plane; the side windows and stripes do the
    // same at x = 1.2.
    Box(items, m, {0, 2.85f, 3.51f}, {2.1f, 0.85f, 0.05f}, glass);      // windscreen
    Box(items, m, {1.21f, 2.85f, 2.85f}, {0.03f, 0.7f, 0.9f}, glass);   // side windows
    Box(items, m, {-1.21f, 2.85f, 2.85f}, {0.03f, 0.7f, 0.9f}, glass);  //
    Box(items, m, {0, 1.95f, 3.52f}, {1.3f, 0.65f, 0.05f}, steel);      // grille
    Box(items, m, {0, 1.2f, 3.62f}, {2.5f, 0.38f, 0.25f}, steel);       // bumper
    Box(items, m, {0.95f, 1.6f, 3.53f}, {0.4f, 0.2f, 0.06f}, Rgb(0xFFF4C2), Material::Glow);
    Box(items, m, {-0.95f, 1.6f, 3.53f}, {0.4f, 0.2f, 0.06f}, Rgb(0xFFF4C2), Material::Glow);
    Box(items, m, {1.21f, 2.2f, 2.45f}, {0.03f, 0.25f, 2.0f}, trim);       // side stripes
    Box(items, m, {-1.21f, 2.2f, 2.45f}, {0.03f, 0.25f, 2.0f}, trim);      //
    Box(items, m, {0, 1.62f, -2.0f}, {1.5f, 0.14f, 1.3f}, Rgb(0x3A3D42));  // fifth wheel
    // Parts that come in pairs are mirrored across X; the tanks lie along Z and the exhausts stand
    // along Y.
    for (const float x : {1.0f, -1.0f}) {
        Round(items, Shape::Cylinder, m, {x, 1.0f, 0.3f}, 2, 0.6f, 1.3f, steel);   // fuel tank
        Round(items, Shape::Cylinder, m, {x, 3.3f, 1.3f}, 1, 0.16f, 2.3f, steel);  // exhaust
        Box(items, m, {x, 1.25f, -3.85f}, {0.3f, 0.16f, 0.06f}, Rgb(0xFF3B30), Material::Glow);
        Box(items, m, {x, 1.2f, -2.05f}, {0.55f, 0.08f, 2.0f}, dark);  // mudguards
    }
}

// The body's origin is on the ground at mid-length, with the doors at -Z. Wheels are not included:
// Draw adds them, since their place depends on whether the trailer is live.
void TrailerBody(std::vector<DrawItem>& items, const Mat4& m, bool lightsOn) {
    const Color white = Rgb(0xE9ECEF), stripe = Rgb(0xF08C00), dark = Rgb(0x33363B);
    Box(items, m, {0, 3.05f, 0}, {2.5f, 2.5f, 12.0f}, white);
    Box(items, m, {0, 4.31f, 0}, {2.44f, 0.04f, 11.9f}, Rgb(0xCED4DA));  // roof
    Box(items, m, {1.26f, 3.3f, 0}, {0.03f, 0.55f, 11.2f}, stripe);
    Box(items, m, {-1.26f, 3.3f, 0}, {0.03f, 0.55f, 11.2f}, stripe);
    Box(items, m, {0, 1.62f, -1.5f}, {1.1f, 0.3f, 8.5f}, dark);     // rails
    // The rear face is at z = -6, so the seam stands 0.02 out from it to stay visible.
    Box(items, m, {0, 3.05f, -6.01f}, {0.04f, 2.4f, 0.02f}, dark);  // the doors' seam
    for (const float x : {0.85f, -0.85f}) {
        // The legs end at y = 0.95 - 0.75 = 0.2, just clear of the ground.
        Box(items, m, {x, 0.95f, 3.2f}, {0.14f, 1.5f, 0.14f}, Rgb(0x5C636E));  // landing legs
        Box(items, m, {x, 2.0f, -6.03f}, {0.35f, 0.18f, 0.05f},
            lightsOn ? Rgb(0xFF453A) : Rgb(0x8A1C1C), Material::Glow);
    }
}

// A gate leaf: a frame with bars, hinged at its outer end (`side` -1 left, 1 right).
void Leaf(std::vector<DrawItem>& items, const Mat4& hinge, float length, int side) {
    const Color red = Rgb(0xE03131), white = Rgb(0xF1F3F5);
    // The left leaf hangs on its left post and so extends towards +X, the right one towards -X;
    // every offset along the leaf is multiplied by this sign.
    const float s = -static_cast<float>(side);  // from the hinge towards the middle
    Box(items, hinge, {s * length / 2, 1.9f, 0}, {length, 0.18f, 0.18f}, red);
    Box(items, hinge, {s * length / 2, 0.4f, 0}, {length, 0.18f, 0.18f}, red);
    // Set in by half its width, so the upright ends exactly at the leaf's tip.
    Box(items, hinge, {s * (length - 0.1f), 1.15f, 0}, {0.2f, 1.7f, 0.2f}, red);
    // The length is cut into about 0.9 wide gaps, at least two, and bars stand only between them.
    // A 3.9 leaf gives 4 gaps and 3 bars, coloured white, red, white.
    const int bars = std::max(2, static_cast<int>(length / 0.9f));
    for (int i = 1; i < bars; ++i)
        Box(items, hinge, {s * length * static_cast<float>(i) / bars, 1.15f, 0}, {0.1f, 1.4f, 0.1f},
            i % 2 ? white : red);
}

// An arrow pointing down at a place, bobbing and turning.
void Marker(std::vector<DrawItem>& items, Vec3 at, Color colour, double t) {
    const float bob = 0.3f * static_cast<float>(std::sin(t * 3));
    const Mat4 m = Mat4::Translate(at + Vec3{0, bob, 0}) *
                   Mat4::Rotate(Vec3{0, 1, 0}, static_cast<float>(t * 1.5));
    const Vec3 head{1.0f, 0.9f, 1.0f};
    // A half turn about X puts the cone's tip downwards; the shaft then stands on its broad end
    // and overlaps it slightly.
    items.push_back({Shape::Cone, m * Mat4::Rotate(Vec3{1, 0, 0}, 2 * kHalfPi) * Mat4::Scale(head),
                     colour, Material::Glow, head, -1, true});
    Box(items, m, {0, 0.85f, 0}, {0.34f, 0.9f, 0.34f}, colour, Material::Glow);
}

// The origin is at the feet. `t` need not be clock time: the stride moves only as far as the
// caller advances it.
void Person(std::vector<DrawItem>& items, const Mat4& m, double t, Color shirt) {
    // Each leg turns at the hip by x * swing * 6, at most 0.13 * 0.25 * 6 = 0.195 radians or about
    // 11 degrees. The sign of x makes the two legs swing opposite ways.
    const float swing = 0.25f * static_cast<float>(std::sin(t * 7));
    for (const float x : {0.13f, -0.13f})
        Box(items, m * Mat4::Translate({x, 0.85f, 0}) * Mat4::Rotate(Vec3{1, 0, 0}, x * swing * 6),
            {0, -0.42f, 0}, {0.18f, 0.85f, 0.2f}, Rgb(0x2F3A56));
    Box(items, m, {0, 1.2f, 0}, {0.5f, 0.7f, 0.3f}, shirt);
    items.push_back({Shape::Sphere,
                     m * Mat4::Translate({0, 1.75f, 0}) * Mat4::Scale({0.3f, 0.34f, 0.3f}),
                     Rgb(0xE0AC7E),
                     Material::Plain,
                     {0.3f, 0.34f, 0.3f},
                     -1,
                     true});
}

}  // namespace

// For a truck without physics behind it: the mounts give only x and z, and the height is the wheel
// radius, so the tyres touch the ground of `base`.
void AddParkedTractor(const Mat4& base, Color paint, std::vector<DrawItem>& items) {
    Tractor(items, base, paint);
    for (const WheelMount& w : TruckWheelMounts())
        Wheel(items, base * Mat4::Translate({w.at.x, kTruckWheelRadius, w.at.z}),
              kTruckWheelRadius);
}

// Must see the bodies once for each fixed step, after they have moved, since Correction blends
// between the two latest calls.
void LevelView::RecordPoses(Runtime& runtime) {
    for (Rigidbody* body : runtime.FindObjectsOfType<Rigidbody>()) {
        const GameObject& o = body->gameObject();
        const Pose now{o.transform.position(), o.transform.rotation()};
        // The key is an address, which a later object may get again after the first is destroyed;
        // the handle kept in the record tells the two apart.
        auto [it, added] = tracked_.try_emplace(&o);
        Tracked& t = it->second;
        // A new body, a stale record, or a teleport (a reset truck): no interpolation across.
        if (added || t.object.Get() != &o || Distance(t.current.position, now.position) > 5) {
            // With both poses equal the blend returns the same place for any fraction, so the body
            // simply appears there.
            t.object = Handle<GameObject>(const_cast<GameObject*>(&o));
            t.previous = now;
        } else {
            t.previous = t.current;
        }
        // Comes last, because the branch above still needs the older value for `previous`.
        t.current = now;
    }
    // Records of destroyed objects go here, so the map does not grow as bodies come and go.
    std::erase_if(tracked_, [](const auto& entry) { return !entry.second.object; });
}

// Returns the matrix that takes a world point from the body's actual pose to its blended one.
// Without a valid record it is the identity and the body is drawn where it stands.
Mat4 LevelView::Correction(const GameObject& body) const {
    const auto it = tracked_.find(&body);
    if (it == tracked_.end() || it->second.object.Get() != &body) return Mat4();
    const Tracked& t = it->second;
    const Vec3 nowP = body.transform.position();
    const Quat nowQ = body.transform.rotation();
    // Only while the pose is the one the last step wrote (code may have moved it since).
    if (Distance(nowP, t.current.position) > 1e-4f) return Mat4();
    // With x going from 10 to 12 and a fraction of 0.25, the body is drawn at 10.5. Drawing
    // therefore trails the simulation by up to one step.
    const Vec3 p = Lerp(t.previous.position, t.current.position, fraction_);
    const Quat q = Slerp(t.previous.rotation, t.current.rotation, fraction_);
    // The inverse first brings a point into the body's own frame, and the blended pose then places
    // it back in the world. That makes one matrix right for the body, its children and its wheels
    // alike.
    return Mat4::Pose(p, q) * Mat4::Pose(nowP, nowQ).Inverse();
}

// Fills `view` and appends to `items`. Without an enabled vehicle camera under an active root it
// returns false and has touched neither.
bool LevelView::Build(Runtime& runtime, double realSeconds, Renderer3D& renderer, View3D& view,
                      std::vector<DrawItem>& items) {
    // The search does not stop at the first hit, so with several cameras the one under the last
    // root is used.
    VehicleCamera* camera = nullptr;
    for (const auto& root : runtime.ActiveScene().roots())
        if (root->activeSelf())
            if (VehicleCamera* c = root->GetComponentInChildren<VehicleCamera>(); c && c->enabled())
                camera = c;
    if (!camera) return false;
    renderer_ = &renderer;
    time_ = realSeconds;
    // Clamped so the blend never runs past the newest recorded pose.
    fraction_ = static_cast<float>(std::clamp(runtime.clock().FixedStepFraction(), 0.0, 1.0));
    // The camera, moved with what it follows between the fixed steps.
    const GameObject& eye = camera->gameObject();
    // The camera gets the same correction as the vehicle it looks at. Otherwise the vehicle would
    // seem to shake against the camera between steps.
    Mat4 follow;
    if (GameObject* target = camera->target.Get()) follow = Correction(target->Root());
    view.eye = follow.Point(eye.transform.position());
    // A point 10 ahead is moved too, not just the eye, so the view also turns with the blended
    // rotation.
    view.target = follow.Point(eye.transform.position() + eye.transform.forward() * 10);
    // Kept before the walk because drop markers fade by their distance from it.
    eye_ = view.eye;
    for (const auto& root : runtime.ActiveScene().roots())
        if (root->activeSelf() && !root->GetComponent<Canvas>()) Walk(*root, Mat4(), false, items);
    // Reset first, so a camera without a target does not keep the aids of an earlier frame.
    aids_ = {};
    if (GameObject* target = camera->target.Get()) {
        aids_ = AidsFor(target->Root());
        if (aids_.shown) DrawPath(follow, items);
    }
    view.fovYDegrees = camera->fieldOfView;
    view.fog = RenderSettings::fog();
    view.fogColor = RenderSettings::fogColor();
    const Color deep{0.2f, 0.42f, 0.82f, 1};
    // The sky is 40 % haze and 60 % blue, so it leans towards the fog colour when there is fog and
    // towards a fixed pale tone when there is none.
    const Color haze = view.fog ? view.fogColor : Rgb(0xBFD4E6);
    view.sky = {haze.r * 0.4f + deep.r * 0.6f, haze.g * 0.4f + deep.g * 0.6f,
                haze.b * 0.4f + deep.b * 0.6f, 1};
    view.fogStart = 70;
    view.fogEnd = 330;
    view.farPlane = 700;
    view.toLight = {0.4f, 0.85f, -0.38f};
    view.shadowReach = 42;
    return true;
}

// The points belong to the vehicle's actual pose, so they take the same correction as the vehicle
// to stay attached to it.
void LevelView::DrawPath(const Mat4& follow, std::vector<DrawItem>& items) const {
    // Marks on the ground along the path, fainter the further back, red where it folds.
    const std::vector<Vec3>& points = aids_.trailer ? aids_.path.trailerAxle : aids_.path.hitch;
    for (size_t i = 0; i < points.size(); ++i) {
        // Dividing by one more than the count keeps the last mark visible: four points fade 1,
        // 0.8, 0.6, 0.4, which gives opacities from 0.85 down to 0.55.
        const float fade = 1 - static_cast<float>(i) / static_cast<float>(points.size() + 1);
        const bool last = aids_.path.folds && i + 1 == points.size();
        // Lifted so that the 0.05 thick mark has its underside above the ground and does not
        // flicker in it.
        const Vec3 at = follow.Point(points[i]) + Vec3{0, 0.06f, 0};
        if (last) {
            // Where it folds the mark is a cross, not only red: a sign in shape as well.
            for (const float turn : {45.0f, -45.0f})
                Box(items, Mat4::Pose(at, Quat::Euler({0, turn, 0})), {}, {1.3f, 0.05f, 0.26f},
                    Rgb(0xFF3B30, 0.9f), Material::Glow, false);
            continue;
        }
        Box(items, Mat4::Translate(at), {}, {0.5f, 0.05f, 0.5f}, Rgb(0xFFD43B, 0.35f + 0.5f * fade),
            Material::Glow, false);
    }
}

// Sets up the view from above for the minimap. Returns false, with `view` and the heading
// unchanged, when there is no enabled map with a target.
bool LevelView::MapView(Runtime& runtime, View3D& view, float& headingDegrees) const {
    Minimap* map = runtime.FindObjectOfType<Minimap>();
    if (!map || !map->enabled() || !map->target) return false;
    GameObject& target = *map->target;
    // The map's eye is moved like the vehicle, so the map glides between steps instead of jerking.
    const Mat4 follow = Correction(target.Root());
    view.topDown = true;
    view.eye = follow.Point(map->cameraPosition());
    view.halfExtent = map->viewRadius();
    view.shadows = false;
    view.fog = false;
    // The far plane grows with the camera's height, leaving another 200 of depth beyond it.
    view.farPlane = map->height() + 200;
    view.sky = Rgb(0x2B3A2B);
    const Vec3 f = target.transform.forward();
    headingDegrees = HeadingDegrees(f);
    return true;
}

// Turns the map's pins into marks placed by the map itself, in pin order; the list is empty when
// there is no map or it has no target.
std::vector<MapMark> LevelView::MapMarks(Runtime& runtime) {
    std::vector<MapMark> marks;
    if (const Minimap* map = runtime.FindObjectOfType<Minimap>(); map && map->target)
        for (const MapPin& pin : map->pins)
            marks.push_back({map->Place(pin.at), pin.colour, pin.destination});
    return marks;
}

// Goes depth first. `insideModel` says that an ancestor has already drawn this part, and
// `parentCorrection` is that of the nearest rigid body above.
void LevelView::Walk(GameObject& o, const Mat4& parentCorrection, bool insideModel,
                     std::vector<DrawItem>& items) {
    // Returning here drops the whole branch, children included.
    if (!o.activeSelf() || o.GetComponent<Canvas>()) return;
    Mat4 correction = parentCorrection;
    // Replaces the parent's correction rather than adding to it: both work on world positions, so
    // combining them would move a nested body twice.
    if (o.GetComponent<Rigidbody>()) correction = Correction(o);
    const Mat4 world = correction * Mat4::Pose(o.transform.position(), o.transform.rotation());
    if (const Visual* look = o.GetComponent<Visual>(); look && look->enabled()) {
        Draw(*look, world, correction, items);
        // Colliders further down are now taken to be part of this model. A child with a Visual of
        // its own is still drawn.
        insideModel = true;
    } else if (!insideModel) {
        // Nobody said how it looks: its solid colliders, plain grey.
        DrawColliders(o, world, nullptr, items);
    }
    for (const auto& child : o.children())
        Walk(*child, correction, insideModel, items);
}

// Models with fixed proportions are placed by `world`, from the object's origin; those that fill a
// volume of the given size use `at`, which is shifted to the middle of that volume.
void LevelView::Draw(const Visual& look, const Mat4& world, const Mat4& correction,
                     std::vector<DrawItem>& items) {
    const GameObject& o = look.gameObject();
    const Vec3 s = look.size;
    const Mat4 at = world * Mat4::Translate(look.centre);
    const Color c = look.colour;
    const Material m = look.material;
    switch (look.model) {
        case VisualModel::Colliders:
            DrawColliders(o, world, &look, items);
            return;
        case VisualModel::Box:
            Box(items, at, {}, s, c, m, look.castsShadow);
            return;
        case VisualModel::Sphere:
            items.push_back({Shape::Sphere, at * Mat4::Scale(s), c, m, s, -1, look.castsShadow});
            return;
        case VisualModel::Tractor: {
            Tractor(items, world, c);
            std::vector<WheelCollider*> wheels;
            o.GetComponentsInChildren(wheels);
            // The search also reaches wheels under nested bodies, so only those attached to the
            // tractor's own body are drawn here.
            for (const WheelCollider* w : wheels)
                if (w->attachedRigidbody() == o.GetComponent<Rigidbody>())
                    Wheel(items, WheelPose(*w, correction), w->radius);
            return;
        }
        case VisualModel::Trailer: {
            const Trailer* trailer = o.GetComponent<Trailer>();
            // The Visual's value serves as a switch: above 0 the rear lamps are bright.
            TrailerBody(items, world, look.value > 0);
            std::vector<WheelCollider*> wheels;
            o.GetComponentsInChildren(wheels, true);
            for (const WheelCollider* w : wheels) {
                // Only a live wheel of an enabled trailer has a simulated pose worth reading.
                if (trailer && trailer->enabled() && w->enabled()) {
                    Wheel(items, WheelPose(*w, correction), w->radius);
                } else {
                    // Uncoupled, the trailer stands on its wheels where they hang at rest.
                    Vec3 local = w->gameObject().transform.localPosition();
                    // At a height of one radius the tyre's lowest point is level with the
                    // trailer's origin on the ground.
                    local.y = w->radius;
                    Wheel(items, world * Mat4::Translate(local), w->radius);
                }
            }
            return;
        }
        case VisualModel::Gate: {
            // The width is the clear opening. The posts' inner faces lie 0.1 outside it on each
            // side (0.35 minus half of 0.5).
            const float width = s.x;
            const Color base = Rgb(0x495057);
            for (const float side : {-1.0f, 1.0f}) {
                Box(items, world, {side * (width / 2 + 0.35f), 1.7f, 0}, {0.5f, 3.4f, 0.5f}, c);
                Box(items, world, {side * (width / 2 + 0.35f), 3.45f, 0}, {0.6f, 0.1f, 0.6f}, base);
            }
            // Both leaves swing away from the truck (towards +Z) about their posts.
            for (const int side : {-1, 1}) {
                // The value is the opening angle in degrees, and 0.01745 turns it into radians: 90
                // becomes about 1.57. The sign of `side` makes the leaves mirror each other.
                const Mat4 hinge = world * Mat4::Translate({side * width / 2, 0, 0}) *
                                   Mat4::Rotate(Vec3{0, 1, 0}, -side * look.value * 0.01745f);
                // Each leaf stops 0.1 short of the middle: a gate 8 wide has two 3.9 leaves with a
                // 0.2 gap.
                Leaf(items, hinge, width / 2 - 0.1f, side);
            }
            return;
        }
        case VisualModel::FinishBay:
            Box(items, at, {0, -s.y / 2 + 0.03f, 0}, {s.x, 0.06f, s.z}, c, m, look.castsShadow);
            // The see-through volume is raised by 0.03, so its underside lies within the floor
            // slab and not in the same plane as the slab's.
            Box(items, at, {0, 0.03f, 0}, {s.x, s.y, s.z}, Rgb(0x51CF66, 0.18f), Material::Glow);
            return;
        case VisualModel::Confetti:
            for (int i = 0; i < 36; ++i) {
                // Each piece runs through 0..1 every 1.25 seconds, offset by 0.137 from the one
                // before, so they rise as a steady stream. Everything follows from time and index,
                // and no state is kept.
                const double t = std::fmod(time_ * 0.8 + i * 0.137, 1.0);
                // Steps of 2.4 radians, close to the golden angle, spread the pieces round the
                // circle without lining them up in spokes.
                const float a = static_cast<float>(i) * 2.4f;
                const float r = static_cast<float>(t) * 4;
                // Rises to about 2.9 at t = 0.64 and has sunk to 2 when the piece starts again.
                const float y = static_cast<float>(t * 9 - t * t * 7);
                const unsigned colours[] = {0xFFD43B, 0xFF6B6B, 0x4DABF7, 0x69DB7C};
                Box(items, at, {std::cos(a) * r, y, std::sin(a) * r}, {0.25f, 0.25f, 0.08f},
                    Rgb(colours[i % 4]), Material::Glow, false);
            }
            return;
        case VisualModel::FailStrip: {
            // The strip is divided along its longer side; a square one counts as running along Z.
            const bool alongZ = s.z >= s.x;
            const float length = alongZ ? s.z : s.x;
            // Pieces are about 2 long, and a short strip still gets one. A length of 7 gives 3
            // pieces of 2.33, centred at -2.33, 0 and 2.33.
            const int pieces = std::max(1, static_cast<int>(length / 2));
            for (int i = 0; i < pieces; ++i) {
                const float p = -length / 2 + (static_cast<float>(i) + 0.5f) * length / pieces;
                const Vec3 centre =
                    alongZ ? Vec3{0, -s.y / 2 + 0.3f, p} : Vec3{p, -s.y / 2 + 0.3f, 0};
                const Vec3 size =
                    alongZ ? Vec3{0.8f, 0.6f, length / pieces} : Vec3{length / pieces, 0.6f, 0.8f};
                Box(items, at, centre, size, i % 2 ? Rgb(0xF8F9FA) : c);
            }
            // The full volume is laid over the blocks in faint red, so its real extent shows even
            // where it is larger than they are.
            Box(items, at, {}, s, Rgb(0xFF4D4F, 0.2f), Material::Glow);
            return;
        }
        case VisualModel::TrafficCone:
            Box(items, at, {0, -s.y / 2 + 0.03f, 0}, {s.x * 1.05f, 0.06f, s.z * 1.05f},
                Rgb(0x2B2B2B));
            // The cone is 0.06 shorter than the full height and raised by half of that, so it
            // stands on the base slab and its tip ends at the top of the volume.
            Round(items, Shape::Cone, at, {0, 0.03f, 0}, 1, s.x * 0.85f, s.y - 0.06f, c);
            // At this height the cone is about 0.425 of s.x wide, so a band of 0.5 stands out all
            // round.
            Round(items, Shape::Cylinder, at, {0, 0.05f, 0}, 1, s.x * 0.5f, s.y * 0.14f,
                  Rgb(0xF8F9FA));
            return;
        case VisualModel::Walker:
            // The value is handed over as the stride's time, so legs stand still while it does not
            // change.
            Person(items, world, look.value, c);
            return;
        case VisualModel::Spinner:
            // Fixed in size and centred on the object's origin, reaching 4 each way; the Visual's
            // size and centre are not used.
            Box(items, world, {}, {1, 8, 1}, c);
            Box(items, world, {0, 3.2f, 0}, {1.05f, 1.2f, 1.05f}, Rgb(0x212529));
            Box(items, world, {0, -3.2f, 0}, {1.05f, 1.2f, 1.05f}, Rgb(0x212529));
            // At 1.3 long the hub shows 0.15 in front of and behind the bar, which is 1 deep.
            Round(items, Shape::Cylinder, world, {0, 0, 0}, 2, 1.4f, 1.3f, Rgb(0x495057));
            return;
        case VisualModel::DropMarker: {
            // Faded out near the camera, so it never fills the screen as the camera passes.
            const float opacity = MarkerOpacity(Distance(o.transform.position(), eye_));
            // Below 1 % opacity nothing is added to the list at all.
            if (opacity > 0.01f)
                Marker(items, o.transform.position(), {c.r, c.g, c.b, c.a * opacity}, time_);
            return;
        }
        case VisualModel::RouteArrow: {
            // Flat and pointing along the object's forward axis, pulsing a little.
            const float pulse = 1 + 0.08f * static_cast<float>(std::sin(time_ * 5));
            const Mat4 pulsed = world * Mat4::Scale({pulse, pulse, pulse});
            // Given before the quarter turn about X: the 3.0 becomes the length along Z and the
            // 0.4 the thickness. The head covers z from 0 to 3, and the shaft reaches 1.2 into it.
            const Vec3 head{3.6f, 3.0f, 0.4f};
            items.push_back({Shape::Cone,
                             pulsed * Mat4::Translate({0, 0, 1.5f}) *
                                 Mat4::Rotate(Vec3{1, 0, 0}, kHalfPi) * Mat4::Scale(head),
                             c, Material::Glow, head, -1, true});
            Box(items, pulsed, {0, 0, -0.8f}, {1.5f, 0.3f, 4.0f}, c, Material::Glow);
            return;
        }
        case VisualModel::ParkingSign:
            Round(items, Shape::Cylinder, world, {0, 1.5f, 0}, 1, 0.14f, 3.0f, Rgb(0xADB5BD));
            // The panel faces along X, and each layer is thicker than the one beneath (0.12, 0.16,
            // 0.2). The border, the coloured field and the white sign therefore all show from both
            // sides.
            Box(items, world, {0, 3.2f, 0}, {0.12f, 1.3f, 1.3f}, Rgb(0xF8F9FA));
            Box(items, world, {0, 3.2f, 0}, {0.16f, 1.1f, 1.1f}, c);
            Box(items, world, {0, 3.2f, -0.2f}, {0.2f, 0.75f, 0.16f}, Rgb(0xF8F9FA));
            Box(items, world, {0, 3.45f, 0.05f}, {0.2f, 0.28f, 0.4f}, Rgb(0xF8F9FA));
            return;
        case VisualModel::GuideSpot: {
            // Only the position is used, so the disc stays level however the object is turned. It
            // lies from 0.02 to 0.06 above that point.
            const Vec3 p = o.transform.position();
            items.push_back(
                {Shape::Cylinder,
                 Mat4::Translate(p + Vec3{0, 0.04f, 0}) * Mat4::Scale({1.2f, 0.04f, 1.2f}),
                 c,
                 Material::Glow,
                 {1.2f, 0.04f, 1.2f},
                 -1,
                 look.castsShadow});
            return;
        }
    }
}

// Draws what physics sees. `look` may be null, and then each shape takes its own default colour,
// material and shadow. Needs the renderer Build has stored, because meshes are registered with it.
void LevelView::DrawColliders(const GameObject& o, const Mat4& world, const Visual* look,
                              std::vector<DrawItem>& items) {
    // Without a Visual: grey and plain, meshes a green that passes for a slope.
    auto colour = [look](unsigned fallback) { return look ? look->colour : Rgb(fallback); };
    auto material = [look](Material fallback) { return look ? look->material : fallback; };
    auto shadow = [look](bool fallback) { return look ? look->castsShadow : fallback; };
    for (const auto& component : o.components()) {
        const auto* c = dynamic_cast<const Collider*>(component.get());
        // Triggers only detect and are nothing solid to look at. An object may have several
        // colliders, so the loop goes on.
        if (!c || !c->enabled() || c->isTrigger()) continue;
        const Mat4 at = world * Mat4::Translate(c->center());
        if (const auto* b = dynamic_cast<const BoxCollider*>(c)) {
            Box(items, at, {}, b->size(), colour(0xADB5BD), material(Material::Plain),
                shadow(true));
        } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
            const float d = sphere->radius() * 2;
            items.push_back({Shape::Sphere,
                             at * Mat4::Scale({d, d, d}),
                             colour(0xADB5BD),
                             material(Material::Plain),
                             {d, d, d},
                             -1,
                             shadow(true)});
        } else if (const auto* round = dynamic_cast<const CapsuleCollider*>(c)) {
            const int axis = round->direction();
            const float d = round->radius() * 2;
            // The same class also stands for cylinders, and only the shape tells whether it has
            // round ends.
            const bool capsule = c->shape() == ColliderShape::Capsule;
            // A capsule's height includes its ends: height 2 and radius 0.5 leave a body of 1,
            // with spheres at -0.5 and 0.5 that reach -1 and 1. When the height is less than the
            // diameter, the body is 0 and the spheres coincide.
            const float body = capsule ? std::max(0.0f, round->height() - d) : round->height();
            Round(items, Shape::Cylinder, at, {}, axis, d, body, colour(0xADB5BD),
                  material(Material::Plain));
            if (capsule)
                for (const float end : {-body / 2, body / 2}) {
                    Vec3 offset;
                    (axis == 0 ? offset.x : axis == 1 ? offset.y : offset.z) = end;
                    items.push_back({Shape::Sphere,
                                     at * Mat4::Translate(offset) * Mat4::Scale({d, d, d}),
                                     colour(0xADB5BD),
                                     material(Material::Plain),
                                     {d, d, d},
                                     -1,
                                     shadow(true)});
                }
        } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(c)) {
            // The collider's address names the mesh, and the second number is made from its two
            // counts: 4 vertices and 6 indices give 130.
            const int id = renderer_->Mesh(reinterpret_cast<std::uintptr_t>(mesh),
                                           mesh->vertices().size() * 31 + mesh->triangles().size(),
                                           mesh->vertices(), mesh->triangles());
            items.push_back({Shape::Mesh,
                             world,
                             colour(0x8CB369),
                             material(Material::Plain),
                             {1, 1, 1},
                             id,
                             shadow(true)});
        } else if (const auto* field = dynamic_cast<const HeightFieldCollider*>(c)) {
            std::vector<Vec3> points;
            std::vector<int> triangles;
            const int cols = field->columns(), rows = field->rows();
            // A grid needs two rows and two columns to have a cell, and the heights must match it
            // or the loops would read past their end. Otherwise the lists stay empty.
            if (cols >= 2 && rows >= 2 &&
                field->heights().size() == static_cast<size_t>(cols) * rows) {
                // Heights are stored row by row: columns run along X and rows along Z, starting at
                // the object's origin.
                for (int r = 0; r < rows; ++r)
                    for (int k = 0; k < cols; ++k)
                        points.push_back({k * field->cellSize(),
                                          field->heights()[static_cast<size_t>(r) * cols + k],
                                          r * field->cellSize()});
                for (int r = 0; r + 1 < rows; ++r)
                    for (int k = 0; k + 1 < cols; ++k) {
                        // `a` is the cell's first corner, and a + cols lies one row further. With
                        // 3 columns, cell 0 gives the triangles 0 3 1 and 1 3 4, both wound so
                        // that their right-hand normal points up.
                        const int a = r * cols + k;
                        triangles.insert(triangles.end(),
                                         {a, a + cols, a + 1, a + 1, a + cols, a + cols + 1});
                    }
            }
            const int id =
                renderer_->Mesh(reinterpret_cast<std::uintptr_t>(field),
                                points.size() * 31 + triangles.size(), points, triangles);
            // The points are in the object's own space, so `world` is used without the collider's
            // centre.
            items.push_back({Shape::Mesh,
                             world,
                             colour(0x6FA84F),
                             material(Material::Grass),
                             {1, 1, 1},
                             id,
                             shadow(false)});
        }
    }
}

}  // namespace hr::desktop
