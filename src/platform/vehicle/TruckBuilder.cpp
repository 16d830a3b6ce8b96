/*
 * Assembles a truck and a trailer from child objects, colliders, wheels and bodies, and joins the
 * two. BuildTrailer leaves its trailer inert: the body is kinematic, and the wheels and the
 * Trailer component are disabled. CoupleTrailer takes those parts and a truck's hitch, places the
 * trailer, parents it to the truck, sets up the joint and then switches everything on. Positions
 * are local to each root, with z running forward, and other code measures the rig from them.
 */
#include "platform/vehicle/TruckBuilder.h"

#include "platform/physics/Collider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Visual.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/WheelCollider.h"

namespace hr {

namespace {
constexpr float kWheelRadius = kTruckWheelRadius;
// At rest 0.12 m of this is compressed and 0.18 m is left, which is what the mount height adds to
// the radius.
constexpr float kTravel = 0.3f;
// The top of the suspension: at rest the spring is 40 % compressed.
constexpr float kMountHeight = kWheelRadius + kTravel * 0.6f;

BoxCollider& Box(GameObject& parent, const char* name, Vec3 at, Vec3 size, bool trigger = false) {
    GameObject& o = parent.CreateChild(name);
    o.transform.SetLocalPosition(at);
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(trigger);
    return box;
}

// The massShare is the mass this wheel carries and must be above zero, or the spring has no force.
// For 1500 the spring is 14715 / 0.12, about 122600.
WheelCollider& Wheel(GameObject& parent, const char* name, Vec3 at, float massShare, bool enabled) {
    GameObject& o = parent.CreateChild(name);
    o.transform.SetLocalPosition(at);
    auto& w = o.AddComponent<WheelCollider>();
    w.radius = kWheelRadius;
    w.suspensionDistance = kTravel;
    // Sized so the share of the weight compresses the spring 40 %, damped near critically.
    w.suspensionSpring.spring = massShare * 9.81f / (kTravel * 0.4f);
    // Critical damping is 2 * sqrt(spring * mass), and 0.7 is the ratio to it; a share of 1500
    // gives about 19000.
    w.suspensionSpring.damper = 2 * 0.7f * std::sqrt(w.suspensionSpring.spring * massShare);
    w.SetEnabled(enabled);
    return w;
}
}  // namespace

const std::vector<WheelMount>& TruckWheelMounts() {
    static const std::vector<WheelMount> mounts = {
        {"Wheel_FL", {-1.1f, kMountHeight, 2.6f}},  {"Wheel_FR", {1.1f, kMountHeight, 2.6f}},
        {"Wheel_ML", {-1.1f, kMountHeight, -1.4f}}, {"Wheel_MR", {1.1f, kMountHeight, -1.4f}},
        {"Wheel_RL", {-1.1f, kMountHeight, -2.7f}}, {"Wheel_RR", {1.1f, kMountHeight, -2.7f}}};
    return mounts;
}

TruckParts BuildTruck(GameObject& root, const TruckStats& stats, Color paint) {
    constexpr float kMass = 9000;
    TruckParts p;
    p.root = &root;
    root.SetTag("Player");
    Box(root, "Chassis", {0, 1.2f, 0}, {2.4f, 0.8f, 7.0f});
    Box(root, "Cab", {0, 2.5f, 2.4f}, {2.4f, 1.8f, 2.0f});
    p.hitch = &Box(root, "Hitch", {0, 1.75f, -2.0f}, {0.6f, 0.3f, 0.6f}, true).gameObject();
    // ReadGeometry finds the hitch by this tag among the root's direct children. Its z of -2.0
    // against the rear axles' mean of -2.05 gives a hitchAhead of 0.05.
    p.hitch->SetTag("Attach");
    p.straightMarker =
        &Box(root, "StraightMarker", {0, 1.2f, 0}, {0.4f, 0.4f, 0.4f}, true).gameObject();
    p.straightMarker->SetTag("Straight");
    // An even split, 1500 a wheel, which ignores that the centre of mass lies off the wheels'
    // middle.
    const float share = kMass / 6;
    for (const WheelMount& w : TruckWheelMounts())
        p.wheels.push_back(&Wheel(root, w.name, w.at, share, true));
    p.body = &root.AddComponent<Rigidbody>();
    p.body->SetMass(kMass);
    p.body->SetCenterOfMass({0, 1.0f, -0.3f});
    p.body->SetAngularDrag(0.3f);
    p.controller = &root.AddComponent<VehicleController>();
    p.controller->ApplyGarageStats(stats);
    Visual& look = root.AddComponent<Visual>();
    look.model = VisualModel::Tractor;
    look.colour = paint;
    return p;
}

TrailerParts BuildTrailer(GameObject& root) {
    constexpr float kMass = 5000;
    TrailerParts p;
    p.root = &root;
    // The floor sits above the truck's chassis, so the truck backs in under the front.
    Box(root, "Body", {0, 3.05f, 0}, {2.5f, 2.5f, 12.0f});
    // Same height as the truck's hitch, 1.75, so coupling on level ground slides the trailer
    // without lifting it. The axles' mean z is -4.25, which puts them 9.25 behind this point.
    p.attachPoint = &root.CreateChild("AttachPoint");
    p.attachPoint->transform.SetLocalPosition({0, 1.75f, 5.0f});
    p.couplingZone =
        &Box(root, "CouplingZone", {0, 1.75f, 5.0f}, {1.6f, 0.8f, 1.2f}, true).gameObject();
    // Two axles near the back carry about half the trailer; the hitch carries the rest.
    const float share = kMass / 8;
    const struct {
        const char* name;
        Vec3 at;
    } wheels[] = {{"Wheel_AL", {-1.1f, kMountHeight, -3.6f}},
                  {"Wheel_AR", {1.1f, kMountHeight, -3.6f}},
                  {"Wheel_BL", {-1.1f, kMountHeight, -4.9f}},
                  {"Wheel_BR", {1.1f, kMountHeight, -4.9f}}};
    for (const auto& w : wheels)
        p.wheels.push_back(&Wheel(root, w.name, w.at, share, false).gameObject());
    p.body = &root.AddComponent<Rigidbody>();
    p.body->SetMass(kMass);
    // With its wheels off, the uncoupled trailer would drop under gravity if the body were
    // dynamic.
    p.body->SetKinematic(true);
    // Loaded low, as a laden trailer is: its box's middle would tip it in every bend.
    p.body->SetCenterOfMass({0, 1.5f, -0.5f});
    p.body->SetAngularDrag(0.3f);
    p.joint = &root.AddComponent<ConfigurableJoint>();
    p.joint->lowAngularXLimit = -15;
    p.joint->highAngularXLimit = 15;
    // ReadRig reports this limit as the fold angle, so changing it also moves the hitch warning,
    // now at 0.6 * 75 = 45 degrees.
    p.joint->angularYLimit = 75;
    p.joint->angularZLimit = 10;
    p.trailer = &root.AddComponent<Trailer>();
    p.trailer->SetEnabled(false);
    Visual& look = root.AddComponent<Visual>();
    look.model = VisualModel::Trailer;
    look.colour = Color::FromRgb(0xE9ECEF);
    return p;
}

// The hitch must be a direct child of the truck's root, since its parent is dereferenced unchecked
// and its local position serves as the joint's anchor on the truck. All the trailer's parts must
// be set.
void CoupleTrailer(const TrailerParts& trailer, GameObject& hitch) {
    GameObject& truck = *hitch.parent();
    Transform& t = trailer.root->transform;
    // Line the trailer up with the truck, then slide it so the kingpin sits on the hitch.
    t.SetRotation(truck.transform.rotation());
    // Measured after the rotation, which swings the attach point about the trailer's origin; an
    // offset taken earlier would miss the hitch.
    t.SetPosition(t.position() +
                  (hitch.transform.position() - trailer.attachPoint->transform.position()));
    // CoupledTrailer searches the truck's children, so without this the camera and the reversing
    // aids would not see the trailer.
    trailer.root->SetParent(&truck);
    ConfigurableJoint& j = *trailer.joint;
    j.connectedBody = FindRigidbodyInParents(hitch);
    j.autoConfigureConnectedAnchor = false;
    j.anchor = trailer.attachPoint->transform.localPosition();
    j.connectedAnchor = hitch.transform.localPosition();
    // The kingpin cannot leave the hitch, while the trailer may still turn about it within the
    // angles BuildTrailer set.
    j.xMotion = j.yMotion = j.zMotion = ConfigurableJointMotion::Locked;
    j.angularXMotion = j.angularYMotion = j.angularZMotion = ConfigurableJointMotion::Limited;
    // Truck and trailer both start from rest, so the locked joint has no speed difference to
    // absorb.
    if (Rigidbody* truckBody = j.connectedBody.Get()) truckBody->SetVelocity({});
    trailer.trailer->SetEnabled(true);
    // The joint and the wheels take over from the kinematic hold here, so the anchors have to be
    // in place by now.
    trailer.body->SetKinematic(false);
    trailer.body->SetVelocity({});
    for (GameObject* w : trailer.wheels)
        w->GetComponent<WheelCollider>()->SetEnabled(true);
}

}  // namespace hr
