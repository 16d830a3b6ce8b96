/*
 * Turns a level's data into objects: ground, walls, buildings, gates, trailer, props, walkers and
 * triggers, hung below one root that is left inactive until the level is wanted. BuildLevel works
 * through the data part by part with a few small helpers for placing, colliding, drawing and
 * sounding, and returns the LevelInfo that points at the results. Order matters where one part
 * needs another: the alignment point and the drop arrow come before the trailer, and the trailer
 * before the level's edge. Scenery is built the same way, while a truck template only holds a
 * function that builds a truck when called.
 */
#include "scenes/LevelBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "gameplay/AttachTrailor.h"
#include "gameplay/CollissionAndTriggerEnter.h"
#include "gameplay/GameplayWorld.h"
#include "gameplay/LevelComplete.h"
#include "gameplay/LevelFailed.h"
#include "gameplay/ObjectSpawner.h"
#include "gameplay/OnCollision.h"
#include "gameplay/OpenCloseGate.h"
#include "gameplay/RandomMovement.h"
#include "gameplay/RotateObject.h"
#include "gameplay/RouteKeeper.h"
#include "gameplay/StraightTruck.h"
#include "platform/anim/Animator.h"
#include "platform/assets/Assets.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Visual.h"
#include "platform/vehicle/TruckBuilder.h"
#include "shell/Helper.h"

namespace {

// Position and heading are relative to the parent, so a leaf placed under a turned gate turns with
// it. The heading is in degrees.
hr::GameObject& Place(hr::GameObject& parent, const std::string& name, hr::Vec3 at, float heading) {
    hr::GameObject& o = parent.CreateChild(name);
    o.transform.SetLocalPositionAndRotation(at, GameplayWorld::FromHeading(heading));
    return o;
}

// `b.at` is the middle of the box, not its foot: a box 4 m high that stands on the ground needs a
// y of 2. With `trigger` false the box is solid.
hr::BoxCollider& Box(hr::GameObject& parent, const std::string& name, const LevelBox& b,
                     bool trigger) {
    hr::GameObject& o = Place(parent, name, b.at, b.heading);
    hr::BoxCollider& box = o.AddComponent<hr::BoxCollider>();
    box.SetSize(b.size);
    box.SetTrigger(trigger);
    return box;
}

// Puts the source on the object itself and not on a child. It only assigns the clip; the caller
// decides when it plays.
hr::AudioSource& Sound(hr::GameObject& o, const std::string& clip) {
    hr::AudioSource& s = o.AddComponent<hr::AudioSource>();
    s.clip = hr::Assets::GetClip(clip);
    return s;
}

// Counts from one, so index 2 of the gates is "Gate3". Trigger events find objects by name, so a
// changed prefix here would break the level files that use it.
std::string Numbered(const char* name, size_t index) {
    return name + std::to_string(index + 1);
}

// The size is that of the drawing alone and leaves a collider as it is; callers that want the two
// to match pass the collider's size.
hr::Visual& Look(hr::GameObject& o, hr::VisualModel model, unsigned rgb, hr::Vec3 size = {1, 1, 1},
                 hr::VisualMaterial material = hr::VisualMaterial::Plain) {
    hr::Visual& v = o.AddComponent<hr::Visual>();
    v.model = model;
    v.colour = hr::Color::FromRgb(rgb);
    v.size = size;
    v.material = material;
    return v;
}

// A building's or a block's facade colour, picked from its name and its parent's.
hr::Visual& Facade(hr::BoxCollider& box) {
    const unsigned palette[] = {0xC9B79C, 0x8FA3B8, 0xB5838D, 0xA3B18A, 0xD4A373, 0x9A8C98};
    const hr::GameObject& o = box.gameObject();
    // The same two names give the same colour throughout a run, so a building does not change
    // between visits. The box needs a parent, whose name is read here, and the 6 must stay equal
    // to the palette's length.
    const size_t pick = std::hash<std::string>{}(o.name() + o.parent()->name()) % 6;
    return Look(box.gameObject(), hr::VisualModel::Box, palette[pick], box.size(),
                hr::VisualMaterial::Facade);
}

// A gate: the trigger across the road and two leaves with their animators.
void BuildGate(hr::GameObject& level, const LevelGate& g, size_t index) {
    hr::GameObject& gate = Place(level, Numbered("Gate", index), g.pose.at, g.pose.heading);
    // The two lists go together by index: "Open" leads to "Opening", "Close" to "Closing" and
    // "Rest" to "Closed". The names also go to the opener in this order, so reorder or extend both
    // lists together.
    const std::vector<std::string> bools = {"Open", "Close", "Rest"};
    const char* states[] = {"Opening", "Closing", "Closed"};
    for (int side = 0; side < 2; ++side) {
        // Each leaf is centred on its half of the opening: for a gate 8 m wide they stand at x =
        // -2 and x = 2.
        hr::GameObject& leaf = Place(gate, side == 0 ? "LeafLeft" : "LeafRight",
                                     {(side == 0 ? -0.25f : 0.25f) * g.width, 1.2f, 0}, 0);
        hr::Animator& animator = leaf.AddComponent<hr::Animator>();
        animator.defaultState = "Closed";
        for (size_t i = 0; i < bools.size(); ++i) {
            animator.AddParameter(bools[i]);
            animator.AddTransition(bools[i], true, states[i]);
        }
    }
    // The volume is centred at half its height, so it reaches from the road up to 5 m, and it
    // extends 3 m before and behind the leaves.
    hr::BoxCollider& volume = gate.AddComponent<hr::BoxCollider>();
    volume.SetSize({g.width, 5, 6});
    volume.SetCenter({0, 2.5f, 0});
    volume.SetTrigger(true);
    Look(gate, hr::VisualModel::Gate, 0xFFD43B, {g.width, 5, 6});
    OpenCloseGate& opener = gate.AddComponent<OpenCloseGate>();
    opener.animationBools = bools;
    opener.sound = &Sound(gate, "GateOpen");
}

// A spinner's stand: a post from the ground up to the hub's height, on a base plate, a little
// behind the plane the bar turns in, with a short axle forward into the hub. Solid, as a
// post is.
void BuildSpinnerPost(hr::GameObject& level, const LevelBox& spinner, size_t index) {
    constexpr float kBehind = 1.2f;  // the post's axis behind the hub (its back face at 0.65)
    const float hub = spinner.at.y;
    // A child of the level and not of the spinner, because the spinner turns and would carry its
    // post round with it. The root is put at ground height, so `hub` is the height above it.
    hr::GameObject& post = Place(level, Numbered("SpinnerPost", index),
                                 {spinner.at.x, 0, spinner.at.z}, spinner.heading);
    // For a hub at 3 m the post is 3 m high with its middle at 1.5, so it stands on the ground and
    // ends at the hub. The axle's middle lies halfway back, so it spans exactly from the hub's
    // plane to the post's axis.
    const struct {
        hr::Vec3 centre, size;
    } parts[] = {
        {{0, hub / 2, -kBehind}, {0.6f, hub, 0.6f}},      // the post
        {{0, 0.15f, -kBehind}, {1.8f, 0.3f, 1.8f}},       // its base
        {{0, hub, -kBehind / 2}, {0.3f, 0.3f, kBehind}},  // the axle into the hub
    };
    for (const auto& part : parts) {
        hr::BoxCollider& box = post.AddComponent<hr::BoxCollider>();
        box.SetSize(part.size);
        box.SetCenter(part.centre);
    }
}

// The events of a general trigger, as the level file names them.
void Wire(hr::Event<>& event, const std::vector<std::string>& names, hr::GameObject& level) {
    // The event may outlive the level, so the listeners keep a handle and do nothing once the
    // level is gone.
    hr::Handle<hr::GameObject> root(&level);
    for (const std::string& e : names) {
        // Takes everything after the first colon: "show:Gate1" gives "Gate1", and a log text may
        // hold further colons. With no colon, npos + 1 wraps to 0 and the whole string is the
        // argument.
        const std::string arg = e.substr(e.find(':') + 1);
        if (e.rfind("log:", 0) == 0) {
            event.AddListener([arg] { hr::Log::Info("Gameplay: " + arg); });
            continue;
        }
        // Only "log:" and "show:" are told apart, so an event with any other prefix hides the
        // object it names.
        const bool show = e.rfind("show:", 0) == 0;
        event.AddListener([root, arg, show] {
            if (!root) return;
            // The name is looked up when the event fires and not while the level is built, so a
            // trigger may name an object that is made after it.
            if (hr::GameObject* o = Helper::FindChild(*root, arg))
                o->SetActive(show);
            else
                hr::Log::Error("Gameplay: a trigger names '" + arg + "', which the level lacks");
        });
    }
}

// One flag decides everything: with `collision` the box is solid and the collision callbacks are
// used, without it the box can be driven through and the trigger callbacks are. The two sets are
// never mixed on one object.
void BuildTrigger(hr::GameObject& level, const LevelTrigger& t, size_t index) {
    hr::BoxCollider& box = Box(level, Numbered("Trigger", index), t.box, !t.collision);
    CollissionAndTriggerEnter& c = box.gameObject().AddComponent<CollissionAndTriggerEnter>();
    c.comparingTag = t.tag;
    (t.collision ? c.isCollisionToBeCalled : c.isTriggerToBeCalled) = true;
    (t.collision ? c.isDestroyAfterCollision : c.isDestroyAfterTrigger) = t.destroyAfter;
    Wire(t.collision ? c.CollisionCallBack : c.TriggerCallBack, t.onEnter, level);
    Wire(t.collision ? c.CollisionExitBack : c.TriggerExitBack, t.onExit, level);
}

// The trailer with its coupling point, lights and guidance.
AttachTrailor& BuildTrailerWithCoupling(hr::GameObject& level, const LevelPose& pose,
                                        hr::GameObject* alignment, hr::GameObject& dropArrow) {
    // `alignment` may be null, for a level with no alignment point, and is passed on as it is. The
    // drop arrow belongs to the caller, which also decides whether it starts out visible.
    hr::GameObject& root = Place(level, "Trailer", pose.at, pose.heading);
    const hr::TrailerParts parts = hr::BuildTrailer(root);
    AttachTrailor& a = parts.couplingZone->AddComponent<AttachTrailor>();
    a.trailorRB = parts.body;
    a.attachPointTrailor = parts.attachPoint;
    a.truckStraightPoint = alignment;
    for (hr::GameObject* w : parts.wheels)
        a.wheels.emplace_back(w);
    // Below the trailer's root, so the lights travel with it, and dark until they are switched on.
    // The sign and the attach arrow hang below the level instead, so they stay behind when the
    // trailer is pulled away.
    hr::GameObject& lights = Place(root, "TrailerLights", {0, 2.0f, -6.1f}, 0);
    lights.SetActive(false);
    a.lights = &lights;
    // The 3 m are along the level's own x axis and do not turn with the trailer's heading.
    hr::GameObject& sign = Place(level, "ParkingSign", pose.at + hr::Vec3{3, 0, 0}, pose.heading);
    Look(sign, hr::VisualModel::ParkingSign, 0x1C7ED6);
    a.parkingSign = &sign;
    // The attach point's position is used as one relative to the level, so this counts on the
    // level's root not having been moved or turned. The marker floats 4 m above the point.
    a.attachTrailorArrow =
        &Place(level, "AttachArrow", parts.attachPoint->transform.position() + hr::Vec3{0, 4, 0},
               pose.heading);
    Look(*a.attachTrailorArrow, hr::VisualModel::DropMarker, 0xFFD43B);
    a.dropTrailorArrow = &dropArrow;
    a.attachmentSfx = &Sound(*parts.couplingZone, "TrailerCoupling");
    return a;
}

// The edge of the level: a wall along each side of the rectangle the ground covers, outside
// it, so nothing drives off the end of the world; and below the ground, the keeper that puts
// a truck that fell out all the same back on the route.
void BuildEdge(hr::GameObject& level, const LevelData& d, const LevelInfo& info,
               AttachTrailor* trailer) {
    // Starts inside out, so the first corner sets both ends of the range. The level needs at least
    // one ground box; without any, the bounds stay infinite and the walls have no place to stand.
    hr::Vec3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    for (const LevelBox& b : d.ground) {
        const hr::Quat turn = GameplayWorld::FromHeading(b.heading);
        // The three low bits of the number choose the side on x, y and z: corner 5, binary 101, is
        // +x, -y, +z.
        for (int corner = 0; corner < 8; ++corner) {
            const hr::Vec3 half{(corner & 1 ? 0.5f : -0.5f) * b.size.x,
                                (corner & 2 ? 0.5f : -0.5f) * b.size.y,
                                (corner & 4 ? 0.5f : -0.5f) * b.size.z};
            // Corners are turned before they are measured, so a slanted piece counts with its real
            // reach: a square of 100 m turned by 45 degrees extends about 70.7 m from its middle,
            // not 50.
            const hr::Vec3 p = b.at + turn * half;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
    constexpr float kThick = 2, kHigh = 3;
    const hr::Vec3 mid = (lo + hi) * 0.5f;
    // A wall thickness is added at both ends, so the walls overlap at the corners and leave no
    // gap: ground 100 m wide gets walls 104 m long.
    const float width = hi.x - lo.x + 2 * kThick, depth = hi.z - lo.z + 2 * kThick;
    // With the surface at 0 the middle is at 1, and walls 4 m high then reach from -1 up to 3.
    const float y = hi.y + kHigh / 2 - 0.5f;  // from below the surface, so no gap at its foot
    const LevelBox walls[] = {
        {{mid.x, y, hi.z + kThick / 2}, {width, kHigh + 1, kThick}, 0},
        {{mid.x, y, lo.z - kThick / 2}, {width, kHigh + 1, kThick}, 0},
        {{hi.x + kThick / 2, y, mid.z}, {kThick, kHigh + 1, depth}, 0},
        {{lo.x - kThick / 2, y, mid.z}, {kThick, kHigh + 1, depth}, 0},
    };
    hr::GameObject& edge = level.CreateChild("LevelEdge");
    for (size_t i = 0; i < std::size(walls); ++i)
        Box(edge, Numbered("Wall", i), walls[i], false).navigationWalkable = false;
    RouteKeeper& keeper = edge.AddComponent<RouteKeeper>();
    // Measured from the lowest corner of the ground, so a truck standing on the lowest piece is
    // still 10 m above the limit.
    keeper.floorY = lo.y - 10;
    // Copied now, so the caller must have filled in the spawn point before it builds the edge.
    keeper.spawnPoint = info.spawnPosition;
    keeper.route = d.route;
    keeper.trailer = trailer;
}

}  // namespace

// The returned info points into the objects made here, so it is of use only while the level
// exists. `modeIndex` and `levelIndex` count from zero and serve only for the name.
LevelInfo BuildLevel(hr::Scene& scene, const LevelData& d, int modeIndex, int levelIndex,
                     const std::string& environment) {
    char name[32];
    // Mode 0, level 4 becomes "Mode1Level05".
    std::snprintf(name, sizeof name, "Mode%dLevel%02d", modeIndex + 1, levelIndex + 1);
    hr::GameObject& level = scene.CreateObject(name);
    // Switched off before anything is added, so the level is put together while inactive.
    level.SetActive(false);
    LevelInfo info;
    info.levelObject = &level;
    info.isTimeBased = d.timed;
    info.timeInMinutes = d.minutes;
    info.coinsReward = d.coins;
    info.levelObjText = d.objective;
    info.route = d.route;
    info.parSeconds = d.parSeconds;
    info.spawnPosition = &Place(level, "SpawnPoint", d.spawn.at, d.spawn.heading);

    // Each ground box is drawn at the size of its collider. Every environment but "Offroad" gets
    // the city look.
    for (size_t i = 0; i < d.ground.size(); ++i)
        GroundLook(Box(level, Numbered("Ground", i), d.ground[i], false).gameObject(),
                   d.ground[i].size, environment != "Offroad");
    for (size_t i = 0; i < d.buildings.size(); ++i) {
        hr::BoxCollider& building = Box(level, Numbered("Building", i), d.buildings[i], false);
        building.navigationWalkable = false;
        Facade(building);
    }

    // Stays null when the level has no alignment point; the trailer is then built without one.
    hr::GameObject* alignment = nullptr;
    if (d.alignment) {
        hr::GameObject& point =
            Place(level, "AlignmentPoint", d.alignment->at, d.alignment->heading);
        hr::BoxCollider& volume = point.AddComponent<hr::BoxCollider>();
        // A thin slice across the way, 1.5 m deep along the heading and standing on the ground, so
        // a truck has to be right at the point to touch it.
        volume.SetSize({3, 3, 1.5f});
        volume.SetCenter({0, 1.5f, 0});
        volume.SetTrigger(true);
        point.AddComponent<StraightTruck>();
        alignment = &point;
    }

    // `d.finish` is read without a test, here and for the drop arrow, so the data must hold a
    // finish before it gets here.
    hr::BoxCollider& finish = Box(level, "FinishZone", *d.finish, true);
    Look(finish.gameObject(), hr::VisualModel::FinishBay, 0x2FB344, finish.size(),
         hr::VisualMaterial::Bay)
        .castsShadow = false;
    LevelComplete& complete = finish.gameObject().AddComponent<LevelComplete>();
    hr::GameObject& particle = Place(finish.gameObject(), "FinishParticle", {0, 1, 0}, 0);
    // The object sits 1 m above the middle of the zone and its look is drawn 1 m below the object,
    // so the two offsets cancel out.
    Look(particle, hr::VisualModel::Confetti, 0xFFD43B).centre = {0, -1, 0};
    particle.SetActive(false);
    complete.particle = &particle;
    complete.win = &Sound(finish.gameObject(), "FinishWin");
    info.finishZone = &finish.gameObject();
    // Made before the trailer, which keeps a pointer to it, and in levels without a trailer too.
    hr::GameObject& dropArrow =
        Place(level, "DropArrow", d.finish->at + hr::Vec3{0, 5, 0}, d.finish->heading);
    Look(dropArrow, hr::VisualModel::DropMarker, 0x51CF66);

    AttachTrailor* trailer =
        d.trailer ? &BuildTrailerWithCoupling(level, *d.trailer, alignment, dropArrow) : nullptr;
    complete.trailer = trailer;
    // Has to follow the spawn point and the trailer, since the keeper takes both. The trailer may
    // be null.
    BuildEdge(level, d, info, trailer);
    // With a trailer to fetch, the attach arrow is the first goal and this one waits; without one,
    // the finish is marked from the start.
    dropArrow.SetActive(!d.trailer);
    for (size_t i = 0; i < d.gates.size(); ++i)
        BuildGate(level, d.gates[i], i);
    for (size_t i = 0; i < d.failZones.size(); ++i) {
        hr::BoxCollider& zone = Box(level, Numbered("FailZone", i), d.failZones[i], true);
        Look(zone.gameObject(), hr::VisualModel::FailStrip, 0xE03131, zone.size());
        zone.gameObject().AddComponent<LevelFailed>();
    }
    for (size_t i = 0; i < d.props.size(); ++i) {
        hr::BoxCollider& box = Box(level, Numbered("Prop", i), d.props[i], false);
        hr::GameObject& prop = box.gameObject();
        // A prop taller than wide is a traffic cone; any other a crate.
        const hr::Vec3 s = box.size();
        // Only strictly taller counts: 0.4 wide and 0.7 high is a cone, while a cube of 1 m is a
        // crate. Depth plays no part.
        if (s.y > s.x)
            Look(prop, hr::VisualModel::TrafficCone, 0xFF7A1A, s);
        else
            Look(prop, hr::VisualModel::Box, 0xB07D48, s);
        // The body is what lets a prop be knocked about, where buildings, having none, stand fast.
        prop.AddComponent<hr::Rigidbody>().SetMass(40);
        prop.AddComponent<OnCollision>().collision = &Sound(prop, "PropHit");
    }
    for (size_t i = 0; i < d.wanderers.size(); ++i) {
        const LevelWanderer& w = d.wanderers[i];
        // The middle of the walker's area is an object of its own beside the walker, so it stays
        // put while the walker moves.
        hr::GameObject& centre = Place(level, Numbered("WanderArea", i), w.centre, 0);
        hr::GameObject& walker = Place(level, Numbered("Wanderer", i), w.at, 0);
        // Shirts of two colours by turns; each walker a stride out of step with the last.
        const int place = walker.SiblingIndex();
        Look(walker, hr::VisualModel::Walker, place % 2 ? 0x1C7ED6 : 0xF76707).value =
            static_cast<float>(place);
        hr::NavMeshAgent& agent = walker.AddComponent<hr::NavMeshAgent>();
        agent.speed = 1.4f;
        agent.stoppingDistance = 0.3f;
        RandomMovement& wander = walker.AddComponent<RandomMovement>();
        wander.range = w.range;
        wander.centrePoint = &centre;
    }
    for (size_t i = 0; i < d.spinners.size(); ++i) {
        hr::GameObject& spinner =
            Place(level, Numbered("Spinner", i), d.spinners[i].at, d.spinners[i].heading);
        Look(spinner, hr::VisualModel::Spinner, 0xFFD43B);
        spinner.AddComponent<RotateObject>();
        BuildSpinnerPost(level, d.spinners[i], i);
    }
    // A level with no extras gets no spawner object at all. Otherwise it is left at the level's
    // origin, so the boxes below it keep the level's coordinates.
    if (!d.spawner.empty()) {
        hr::GameObject& spawnerObject = level.CreateChild("ObjectSpawner");
        ObjectSpawner& spawner = spawnerObject.AddComponent<ObjectSpawner>();
        for (size_t i = 0; i < d.spawner.size(); ++i) {
            hr::GameObject& extra =
                Box(spawnerObject, Numbered("Extra", i), d.spawner[i], false).gameObject();
            // The extras are complete but hidden, and are listed in file order for the spawner to
            // draw on.
            extra.SetActive(false);
            spawner.objs.emplace_back(&extra);
        }
    }
    for (size_t i = 0; i < d.triggers.size(); ++i)
        BuildTrigger(level, d.triggers[i], i);
    // An arrow at each route point but the backing up under the trailer at the start (the
    // attach arrow shows that): on the road, and along the trailer's way into a reverse bay.
    hr::GameObject& arrows = level.CreateChild("GuideArrows");
    bool underway = false;
    for (size_t i = 0; i < d.route.size(); ++i) {
        // Once a forward point has been met this stays true, so only the leading run of reverse
        // points is skipped. For reverse, reverse, forward, reverse, arrows stand at the last two,
        // named "Arrow3" and "Arrow4" after their place in the route.
        underway = underway || !d.route[i].reverse;
        if (!underway) continue;
        hr::Visual& spot = Look(Place(arrows, Numbered("Arrow", i), d.route[i].position, 0),
                                hr::VisualModel::GuideSpot, 0xFFD43B);
        spot.colour.a = 0.55f;  // the road shows through
        spot.castsShadow = false;
    }
    return info;
}

// Tells open land from road by size alone: 400 by 400 is land, 12 by 400 is road, and a side of
// exactly 150 still makes it road. In the city that means grass or asphalt, elsewhere a lighter or
// a darker sand.
void GroundLook(hr::GameObject& ground, hr::Vec3 size, bool city) {
    const bool terrain = size.x > 150 && size.z > 150;
    using M = hr::VisualMaterial;
    hr::Visual& v =
        city ? terrain ? Look(ground, hr::VisualModel::Box, 0x6FA84F, size, M::Grass)
                       : Look(ground, hr::VisualModel::Box, 0x5A5E66, size, M::Road)
             : Look(ground, hr::VisualModel::Box, terrain ? 0xD9B98A : 0x9C7A54, size, M::Sand);
    v.castsShadow = false;
}

// "City" gives blocks of town; any other name, even an unknown one, gives hills. The root is left
// inactive, like a level's.
hr::GameObject& BuildEnvironment(hr::Scene& scene, const std::string& name) {
    hr::GameObject& root = scene.CreateObject(name);
    root.SetActive(false);
    // Scenery well outside the levels' ground: blocks of town, or hills and rocks.
    const bool city = name == "City";
    // Sixteen steps of 22.5 degrees close the circle, each piece 260 m out and turned to its own
    // heading.
    for (int i = 0; i < 16; ++i) {
        const float heading = 22.5f * static_cast<float>(i);
        const hr::Vec3 out = GameplayWorld::FromHeading(heading) * hr::Vec3{0, 0, 260};
        // The remainder varies the skyline: blocks go 20, 32, 44, 56 m and start over, hills 8,
        // 14, 20 m.
        const hr::Vec3 size = city ? hr::Vec3{30, 20.0f + static_cast<float>(i % 4) * 12, 30}
                                   : hr::Vec3{60, 8.0f + static_cast<float>(i % 3) * 6, 45};
        // Lifted by half its height, since a box is placed by its middle; its foot is then at 0.
        LevelBox b{out + hr::Vec3{0, size.y / 2, 0}, size, heading};
        hr::BoxCollider& box =
            Box(root, Numbered(city ? "Block" : "Hill", static_cast<size_t>(i)), b, false);
        box.navigationWalkable = false;
        if (city) {
            Facade(box);
        } else {  // a rounded hill, sunk to half its height
            Look(box.gameObject(), hr::VisualModel::Sphere, 0xC8A577, {size.x, size.y * 2, size.z},
                 hr::VisualMaterial::Sand)
                .castsShadow = false;
        }
    }
    return root;
}

TruckTemplate TruckTemplateFor(const TruckEntry& truck) {
    // Stats and paint are copied out of the entry and then into the function, which can therefore
    // be called long after the entry is gone.
    const hr::TruckStats stats{truck.info.speed, truck.info.brakes, truck.info.control};
    const hr::Color paint = truck.colour;
    return {truck.info.name,
            [stats, paint](hr::Vec3 position, hr::Quat rotation) -> hr::GameObject& {
                // Every call makes a new truck, created through the runtime because no scene is at
                // hand by then.
                hr::GameObject& root = hr::Runtime::Get().CreateObject("Truck");
                // The pose is set before the parts are built on the root, so they are made where
                // the truck is to stand and need no moving afterwards.
                root.transform.SetPositionAndRotation(position, rotation);
                const hr::TruckParts parts = hr::BuildTruck(root, stats, paint);
                hr::AudioSource& engine = Sound(root.CreateChild("EngineSound"), "Engine");
                // Set before playing, so the engine runs on without a break from the moment the
                // truck appears. The controller gets the source afterwards.
                engine.loop = true;
                engine.Play();
                parts.controller->engineSound = &engine;
                return root;
            }};
}
