// The commands of the physical world: loading a scene at once, where objects are, driving the
// player's truck, and the dump line's "vehicles" and "physicsHash".
#include <cmath>

#include "platform/automation/CommandHelpers.h"
#include "platform/automation/Commands.h"
#include "platform/core/Runtime.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControls.h"
#include "platform/vehicle/VehicleSystem.h"

namespace hr {

namespace {

using namespace automation;

// Checks the name first, so an unknown scene fails the line without running a frame.
CommandResult LoadAtOnce(Runtime& rt, const ScriptLine& l) {
    if (rt.SceneIndex(l.args[0]) < 0)
        return CommandResult::Fail("unknown scene '" + l.args[0] + "'");
    rt.LoadScene(l.args[0]);
    rt.RunFrames(1);  // the switch happens at the start of the next frame
    return CommandResult::Ok();
}

// An empty result means the line is accepted. ExpectNear reads its five arguments without testing
// them again, so this check must keep guaranteeing the count and the numbers.
std::string CheckNear(const ScriptLine& l) {
    double v = 0;
    if (l.args.size() != 5) return "expected PATH X Y Z RADIUS";
    for (size_t i = 1; i < 5; ++i)
        if (!ParseNumber(l.args[i], v)) return "expected PATH X Y Z RADIUS (numbers)";
    ParseNumber(l.args[4], v);
    // A radius of 0 is allowed and asks for a distance of exactly 0.
    if (v < 0) return "expected a RADIUS of 0 or more";
    return "";
}

CommandResult ExpectNear(Runtime& rt, const ScriptLine& l) {
    std::string why;
    GameObject* o = ObjectAt(rt, l.args[0], why);
    if (!o) return CommandResult::Fail(why);
    // Holds X, Y, Z and then RADIUS, each taken from one argument further on because the first is
    // the path.
    double n[4];
    for (int i = 0; i < 4; ++i)
        ParseNumber(l.args[i + 1], n[i]);
    const Vec3 want{static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
    const Vec3 at = o->transform.position();
    const double d = Distance(at, want);
    // The edge counts as near: with RADIUS 5, a distance of 5 passes and 5.01 fails.
    if (d <= n[3]) return CommandResult::Ok();
    char text[200];
    // snprintf stops at the buffer's size, so a very long path shortens the message instead of
    // overrunning it.
    std::snprintf(text, sizeof text, "'%s' is at (%.2f, %.2f, %.2f), %.2f from (%.2f, %.2f, %.2f)",
                  l.args[0].c_str(), at.x, at.y, at.z, d, want.x, want.y, want.z);
    return CommandResult::Fail(text);
}

std::string CheckDrive(const ScriptLine& l) {
    if (l.args.size() == 1 && l.args[0] == "off") return "";
    if (l.args.size() < 2 || l.args.size() > 4)
        return "expected THROTTLE STEER [BRAKE [HANDBRAKE]] or off";
    // Lower bounds in argument order; only STEER may go below 0. "drive 0.5 -1" passes, while
    // "drive -0.5 0" fails on its first number. The count check above keeps the index within these
    // four entries.
    const double lo[] = {0, -1, 0, 0};
    for (size_t i = 0; i < l.args.size(); ++i) {
        double v = 0;
        if (!ParseNumber(l.args[i], v) || v < lo[i] || v > 1)
            return "expected THROTTLE 0..1, STEER -1..1, BRAKE 0..1, HANDBRAKE 0..1";
    }
    return "";
}

CommandResult Drive(Runtime& rt, const ScriptLine& l) {
    VehicleInput& input = VehicleInput::Of(rt);
    if (l.args[0] == "off") {
        input.ReleaseOverride();
        return CommandResult::Ok();
    }
    // Arguments left out stay 0, so "drive 1 0" also passes on a brake and handbrake of 0.
    double v[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < l.args.size(); ++i)
        ParseNumber(l.args[i], v[i]);
    // The script's order differs from the order passed on: BRAKE goes before STEER. "drive 1 -0.5
    // 0.2" becomes {1, 0.2, -0.5, 0}.
    input.Override({static_cast<float>(v[0]), static_cast<float>(v[2]), static_cast<float>(v[1]),
                    static_cast<float>(v[3])});
    return CommandResult::Ok();
}

// Keeps three decimals, with halves going away from zero: 1.23456 becomes 1.235.
double Rounded(double v) {
    return std::round(v * 1000) / 1000;
}

// 0 up to but not including 360 after rounding: a heading a hair left of +Z is 0, not 360.
double Heading(double degrees) {
    // Rounding has to come before the comparison: 359.9996 is below 360 but rounds to 360, which
    // then becomes 0. Only one turn is taken off, so the input is expected to lie within 0 to 360.
    const double h = Rounded(degrees);
    return h >= 360 ? h - 360 : h;
}

// Dump parts take no arguments, so the runtime is looked up here. Without a runtime or a vehicle
// system the result is an empty array, not null.
nlohmann::ordered_json Vehicles() {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    Runtime* rt = Runtime::Current();
    auto* system = rt ? rt->FindService<VehicleSystem>() : nullptr;
    if (!system) return list;
    for (const VehicleController* v : system->vehicles()) {
        const Vec3 p = v->gameObject().transform.position();
        list.push_back({{"name", v->gameObject().name()},
                        {"position", {Rounded(p.x), Rounded(p.y), Rounded(p.z)}},
                        {"headingDegrees", Heading(v->headingDegrees())},
                        {"speedKmh", Rounded(v->speedKmh())},
                        {"gear", v->gear()}});
    }
    return list;
}

nlohmann::ordered_json PhysicsHash() {
    Runtime* rt = Runtime::Current();
    auto* world = rt ? rt->FindService<PhysicsWorld>() : nullptr;
    // Without a physics world the value is sixteen zeros, so the dump still carries a string.
    return world ? world->HashHex() : std::string(16, '0');
}

}  // namespace

// Each command is registered as a check, a run function and a usage text. The run functions index
// and parse arguments on the strength of their checks, so loosening a check means revisiting its
// run function.
void AddWorldCommands(CommandRegistry& r) {
    r.Add("scene", {[](const ScriptLine& l) { return ExactArgs(l, 1); }, LoadAtOnce, "scene NAME"});
    r.Add("expect near", {CheckNear, ExpectNear, "expect near PATH X Y Z RADIUS"});
    r.Add("drive", {CheckDrive, Drive, "drive THROTTLE STEER [BRAKE [HANDBRAKE]] | drive off"});
    r.AddDumpPart("vehicles", Vehicles);
    r.AddDumpPart("physicsHash", PhysicsHash);
}

}  // namespace hr
