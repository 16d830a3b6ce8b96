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
#include "names/GameplayNames.h"
#include "platform/anim/Animator.h"
#include "platform/assets/Assets.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/TruckBuilder.h"
#include "shell/Helper.h"

namespace {

hr::GameObject& Place(hr::GameObject& parent, const std::string& name, hr::Vec3 at, float heading) {
    hr::GameObject& o = parent.CreateChild(name);
    o.transform.SetLocalPositionAndRotation(at, GameplayWorld::FromHeading(heading));
    return o;
}

hr::BoxCollider& Box(hr::GameObject& parent, const std::string& name, const LevelBox& b,
                     bool trigger) {
    hr::GameObject& o = Place(parent, name, b.at, b.heading);
    hr::BoxCollider& box = o.AddComponent<hr::BoxCollider>();
    box.SetSize(b.size);
    box.SetTrigger(trigger);
    return box;
}

hr::AudioSource& Sound(hr::GameObject& o, const std::string& clip) {
    hr::AudioSource& s = o.AddComponent<hr::AudioSource>();
    s.clip = hr::Assets::GetClip(clip);
    return s;
}

std::string Numbered(const char* name, size_t index) {
    return name + std::to_string(index + 1);
}

// A gate: the trigger across the road and two leaves with their animators.
void BuildGate(hr::GameObject& level, const LevelGate& g, size_t index) {
    hr::GameObject& gate = Place(level, Numbered("Gate", index), g.pose.at, g.pose.heading);
    const std::vector<std::string> bools = {"Open", "Close", "Rest"};
    const char* states[] = {"Opening", "Closing", "Closed"};
    OpenCloseGate& opener = gate.AddComponent<OpenCloseGate>();
    for (int side = 0; side < 2; ++side) {
        hr::GameObject& leaf = Place(gate, side == 0 ? "LeafLeft" : "LeafRight",
                                     {(side == 0 ? -0.25f : 0.25f) * g.width, 1.2f, 0}, 0);
        hr::Animator& animator = leaf.AddComponent<hr::Animator>();
        animator.defaultState = "Closed";
        for (size_t i = 0; i < bools.size(); ++i) {
            animator.AddParameter(bools[i]);
            animator.AddTransition(bools[i], true, states[i]);
        }
        (side == 0 ? opener.c1 : opener.c2) = &animator;
    }
    hr::BoxCollider& volume = gate.AddComponent<hr::BoxCollider>();
    volume.SetSize({g.width, 5, 6});
    volume.SetCenter({0, 2.5f, 0});
    volume.SetTrigger(true);
    opener.animationBools = bools;
    opener.sound = &Sound(gate, "GateOpen");
}

// A spinner's stand: a post from the ground up to the hub's height, on a base plate, a little
// behind the plane the bar turns in, with a short axle forward into the hub. Solid, as a
// post is.
void BuildSpinnerPost(hr::GameObject& level, const LevelBox& spinner, size_t index) {
    constexpr float kBehind = 1.2f;  // the post's axis behind the hub (its back face at 0.65)
    const float hub = spinner.at.y;
    hr::GameObject& post = Place(level, Numbered("SpinnerPost", index),
                                 {spinner.at.x, 0, spinner.at.z}, spinner.heading);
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

// The events of a general trigger, as the level file names them. The objects they show and hide
// are found once the whole level is built; a name the level lacks is one error line then.
void Wire(hr::Event<>& event, const std::vector<std::string>& names, hr::GameObject& level) {
    for (const std::string& e : names) {
        const std::string arg = e.substr(e.find(':') + 1);
        if (e.rfind("log:", 0) == 0) {
            event.AddListener([arg] { hr::Log::Info("Gameplay: " + arg); });
            continue;
        }
        hr::GameObject* found = Helper::FindChild(level, arg);
        if (!found) {
            hr::Log::Error("Gameplay: a trigger of " + level.name() + " names '" + arg +
                           "', which the level lacks");
            continue;
        }
        const bool show = e.rfind("show:", 0) == 0;
        event.AddListener([target = hr::Handle<hr::GameObject>(found), show] {
            if (target) target->SetActive(show);
        });
    }
}

CollissionAndTriggerEnter& BuildTrigger(hr::GameObject& level, const LevelTrigger& t,
                                        size_t index) {
    hr::BoxCollider& box = Box(level, Numbered("Trigger", index), t.box, !t.collision);
    CollissionAndTriggerEnter& c = box.gameObject().AddComponent<CollissionAndTriggerEnter>();
    c.comparingTag = t.tag;
    (t.collision ? c.isCollisionToBeCalled : c.isTriggerToBeCalled) = true;
    (t.collision ? c.isDestroyAfterCollision : c.isDestroyAfterTrigger) = t.destroyAfter;
    return c;
}

// The trailer with its coupling point, lights and guidance.
AttachTrailor& BuildTrailerWithCoupling(hr::GameObject& level, const LevelPose& pose,
                                        hr::GameObject* alignment, hr::GameObject& dropArrow) {
    hr::GameObject& root = Place(level, GameplayNames::Trailer, pose.at, pose.heading);
    const hr::TrailerParts parts = hr::BuildTrailer(root);
    AttachTrailor& a = parts.couplingZone->AddComponent<AttachTrailor>();
    a.trailorRB = parts.body;
    a.attachPointTrailor = parts.attachPoint;
    a.truckStraightPoint = alignment;
    for (hr::GameObject* w : parts.wheels)
        a.wheels.emplace_back(w);
    hr::GameObject& lights = Place(root, "TrailerLights", {0, 2.0f, -6.1f}, 0);
    lights.SetActive(false);
    a.lights = &lights;
    hr::GameObject& sign = Place(level, "ParkingSign", pose.at + hr::Vec3{3, 0, 0}, pose.heading);
    a.parkingSign = &sign;
    a.attachTrailorArrow =
        &Place(level, "AttachArrow", parts.attachPoint->transform.position() + hr::Vec3{0, 4, 0},
               pose.heading);
    a.dropTrailorArrow = &dropArrow;
    a.attachmentSfx = &Sound(*parts.couplingZone, "TrailerCoupling");
    return a;
}

// The edge of the level: a wall along each side of the rectangle the ground covers, outside
// it, so nothing drives off the end of the world; and below the ground, the keeper that puts
// a truck that fell out all the same back on the route.
void BuildEdge(hr::GameObject& level, const LevelData& d, const LevelInfo& info,
               AttachTrailor* trailer) {
    hr::Vec3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    for (const LevelBox& b : d.ground) {
        const hr::Quat turn = GameplayWorld::FromHeading(b.heading);
        for (int corner = 0; corner < 8; ++corner) {
            const hr::Vec3 half{(corner & 1 ? 0.5f : -0.5f) * b.size.x,
                                (corner & 2 ? 0.5f : -0.5f) * b.size.y,
                                (corner & 4 ? 0.5f : -0.5f) * b.size.z};
            const hr::Vec3 p = b.at + turn * half;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    }
    constexpr float kThick = 2, kHigh = 3;
    const hr::Vec3 mid = (lo + hi) * 0.5f;
    const float width = hi.x - lo.x + 2 * kThick, depth = hi.z - lo.z + 2 * kThick;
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
    keeper.floorY = lo.y - 10;
    keeper.spawnPoint = info.spawnPosition;
    keeper.route = d.route;
    keeper.trailer = trailer;
}

}  // namespace

LevelInfo BuildLevel(hr::Scene& scene, const LevelData& d, int modeIndex, int levelIndex) {
    char name[32];
    std::snprintf(name, sizeof name, "Mode%dLevel%02d", modeIndex + 1, levelIndex + 1);
    hr::GameObject& level = scene.CreateObject(name);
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

    for (size_t i = 0; i < d.ground.size(); ++i)
        Box(level, Numbered("Ground", i), d.ground[i], false);
    for (size_t i = 0; i < d.buildings.size(); ++i)
        Box(level, Numbered("Building", i), d.buildings[i], false).navigationWalkable = false;

    hr::GameObject* alignment = nullptr;
    if (d.alignment) {
        hr::GameObject& point =
            Place(level, "AlignmentPoint", d.alignment->at, d.alignment->heading);
        hr::BoxCollider& volume = point.AddComponent<hr::BoxCollider>();
        volume.SetSize({3, 3, 1.5f});
        volume.SetCenter({0, 1.5f, 0});
        volume.SetTrigger(true);
        point.AddComponent<StraightTruck>();
        alignment = &point;
    }

    hr::BoxCollider& finish = Box(level, "FinishZone", *d.finish, true);
    LevelComplete& complete = finish.gameObject().AddComponent<LevelComplete>();
    hr::GameObject& particle = Place(finish.gameObject(), "FinishParticle", {0, 1, 0}, 0);
    particle.SetActive(false);
    complete.particle = &particle;
    complete.win = &Sound(finish.gameObject(), "FinishWin");
    info.finishZone = &finish.gameObject();
    hr::GameObject& dropArrow =
        Place(level, GameplayNames::DropArrow, d.finish->at + hr::Vec3{0, 5, 0}, d.finish->heading);

    AttachTrailor* trailer =
        d.trailer ? &BuildTrailerWithCoupling(level, *d.trailer, alignment, dropArrow) : nullptr;
    complete.trailer = trailer;
    info.trailer = trailer;
    BuildEdge(level, d, info, trailer);
    dropArrow.SetActive(!d.trailer);
    for (size_t i = 0; i < d.gates.size(); ++i)
        BuildGate(level, d.gates[i], i);
    for (size_t i = 0; i < d.failZones.size(); ++i)
        Box(level, Numbered("FailZone", i), d.failZones[i], true)
            .gameObject()
            .AddComponent<LevelFailed>();
    for (size_t i = 0; i < d.props.size(); ++i) {
        hr::BoxCollider& box = Box(level, Numbered("Prop", i), d.props[i], false);
        hr::GameObject& prop = box.gameObject();
        prop.AddComponent<hr::Rigidbody>().SetMass(40);
        prop.AddComponent<OnCollision>().collision = &Sound(prop, "PropHit");
    }
    for (size_t i = 0; i < d.wanderers.size(); ++i) {
        const LevelWanderer& w = d.wanderers[i];
        hr::GameObject& centre = Place(level, Numbered("WanderArea", i), w.centre, 0);
        hr::GameObject& walker = Place(level, Numbered("Wanderer", i), w.at, 0);
        hr::NavMeshAgent& agent = walker.AddComponent<hr::NavMeshAgent>();
        agent.speed = 1.4f;
        agent.stoppingDistance = 0.3f;
        RandomMovement& wander = walker.AddComponent<RandomMovement>();
        wander.range = w.range;
        wander.centrePoint = &centre;
    }
    for (size_t i = 0; i < d.spinners.size(); ++i) {
        Place(level, Numbered("Spinner", i), d.spinners[i].at, d.spinners[i].heading)
            .AddComponent<RotateObject>();
        BuildSpinnerPost(level, d.spinners[i], i);
    }
    if (!d.spawner.empty()) {
        hr::GameObject& spawnerObject = level.CreateChild("ObjectSpawner");
        ObjectSpawner& spawner = spawnerObject.AddComponent<ObjectSpawner>();
        for (size_t i = 0; i < d.spawner.size(); ++i) {
            hr::GameObject& extra =
                Box(spawnerObject, Numbered("Extra", i), d.spawner[i], false).gameObject();
            extra.SetActive(false);
            spawner.objs.emplace_back(&extra);
        }
    }
    std::vector<CollissionAndTriggerEnter*> triggers;
    for (size_t i = 0; i < d.triggers.size(); ++i)
        triggers.push_back(&BuildTrigger(level, d.triggers[i], i));
    // An arrow at each route point but the backing up under the trailer at the start (the
    // attach arrow shows that): on the road, and along the trailer's way into a reverse bay.
    hr::GameObject& arrows = level.CreateChild("GuideArrows");
    bool underway = false;
    for (size_t i = 0; i < d.route.size(); ++i) {
        underway = underway || !d.route[i].reverse;
        if (underway) Place(arrows, Numbered("Arrow", i), d.route[i].position, 0);
    }
    for (size_t i = 0; i < triggers.size(); ++i) {
        const LevelTrigger& t = d.triggers[i];
        CollissionAndTriggerEnter& c = *triggers[i];
        Wire(t.collision ? c.CollisionCallBack : c.TriggerCallBack, t.onEnter, level);
        Wire(t.collision ? c.CollisionExitBack : c.TriggerExitBack, t.onExit, level);
    }
    return info;
}

hr::GameObject& BuildEnvironment(hr::Scene& scene, const std::string& name) {
    hr::GameObject& root = scene.CreateObject(name);
    root.SetActive(false);
    // Scenery well outside the levels' ground: blocks of town, or hills and rocks.
    const bool city = name == "City";
    for (int i = 0; i < 16; ++i) {
        const float heading = 22.5f * static_cast<float>(i);
        const hr::Vec3 out = GameplayWorld::FromHeading(heading) * hr::Vec3{0, 0, 260};
        const hr::Vec3 size = city ? hr::Vec3{30, 20.0f + static_cast<float>(i % 4) * 12, 30}
                                   : hr::Vec3{60, 8.0f + static_cast<float>(i % 3) * 6, 45};
        LevelBox b{out + hr::Vec3{0, size.y / 2, 0}, size, heading};
        Box(root, Numbered(city ? "Block" : "Hill", static_cast<size_t>(i)), b, false)
            .navigationWalkable = false;
    }
    return root;
}

TruckTemplate TruckTemplateFor(const PlayerInfo& truck) {
    const hr::TruckStats stats{truck.speed, truck.brakes, truck.control};
    return {truck.name, [stats](hr::Vec3 position, hr::Quat rotation) -> hr::GameObject& {
                hr::GameObject& root = hr::Runtime::Get().CreateObject(GameplayNames::Truck);
                root.transform.SetPositionAndRotation(position, rotation);
                hr::BuildTruck(root, stats);
                hr::AudioSource& engine = Sound(root.CreateChild("EngineSound"), "Engine");
                engine.loop = true;
                engine.Play();
                return root;
            }};
}
