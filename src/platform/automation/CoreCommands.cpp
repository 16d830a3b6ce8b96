// The commands every run has: time, widgets, expectations and the dump line. Each is a check
// of its arguments (before the script runs) and a run, listed in kCommands.
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/automation/CommandHelpers.h"
#include "platform/automation/Commands.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/ui/Widgets.h"

namespace hr {

namespace {

using namespace automation;

// What the commands of a run share.
struct Context {
    const CaptureSink& log;
    const CommandRegistry& registry;
};

// A wait or a frame count beyond a virtual day is a typing error, not a test: refused at
// parse time rather than run for days.
constexpr double kMaxWaitSeconds = 24 * 60 * 60;
constexpr long long kMaxWaitFrames = 24 * 60 * 60 * 60;

std::string CheckSeconds(const ScriptLine& l) {
    double s = 0;
    if (l.args.size() != 1 || !ParseNumber(l.args[0], s) || s < 0)
        return "expected a number of seconds";
    if (s > kMaxWaitSeconds) return "expected a number of seconds up to a virtual day (86400)";
    return "";
}

CommandResult Wait(const Context&, Runtime& rt, const ScriptLine& l) {
    double s = 0;
    ParseNumber(l.args[0], s);
    rt.RunSeconds(s);
    return CommandResult::Ok();
}

std::string CheckFrames(const ScriptLine& l) {
    long long n = 0;
    if (l.args.size() != 1 || !ParseInt(l.args[0], n) || n < 0)
        return "expected a whole number of frames";
    if (n > kMaxWaitFrames)
        return "expected a whole number of frames up to a virtual day (5184000)";
    return "";
}

CommandResult Frames(const Context&, Runtime& rt, const ScriptLine& l) {
    long long n = 0;
    ParseInt(l.args[0], n);
    rt.RunFrames(static_cast<int>(n));
    return CommandResult::Ok();
}

std::string OneArg(const ScriptLine& l) {
    return ExactArgs(l, 1);
}

CommandResult Click(const Context&, Runtime& rt, const ScriptLine& l) {
    std::string why;
    Button* b = WidgetAt<Button>(rt, l.args[0], "button", why);
    if (!b) return CommandResult::Fail(why);
    if (!b->interactable || !b->enabled())
        return CommandResult::Fail("button '" + l.args[0] + "' is not interactable");
    rt.Guard(b, "", [b] { b->Press(); });
    return CommandResult::Ok();
}

std::string CheckOnOff(const ScriptLine& l) {
    if (l.args.size() != 2 || (l.args[1] != "on" && l.args[1] != "off"))
        return "expected PATH on|off";
    return "";
}

CommandResult SetToggle(const Context&, Runtime& rt, const ScriptLine& l) {
    std::string why;
    Toggle* t = WidgetAt<Toggle>(rt, l.args[0], "toggle", why);
    if (!t) return CommandResult::Fail(why);
    if (!t->interactable)
        return CommandResult::Fail("toggle '" + l.args[0] + "' is not interactable");
    rt.Guard(t, "", [&] { t->SetIsOn(l.args[1] == "on"); });
    return CommandResult::Ok();
}

std::string CheckSlide(const ScriptLine& l) {
    double v = 0;
    if (l.args.size() != 2 || !ParseNumber(l.args[1], v)) return "expected PATH VALUE";
    return "";
}

CommandResult Slide(const Context&, Runtime& rt, const ScriptLine& l) {
    std::string why;
    Slider* s = WidgetAt<Slider>(rt, l.args[0], "slider", why);
    if (!s) return CommandResult::Fail(why);
    if (!s->interactable)
        return CommandResult::Fail("slider '" + l.args[0] + "' is not interactable");
    double v = 0;
    ParseNumber(l.args[1], v);
    rt.Guard(s, "", [&] { s->SetValue(static_cast<float>(v)); });
    return CommandResult::Ok();
}

CommandResult ExpectScene(const Context&, Runtime& rt, const ScriptLine& l) {
    const std::string& now = rt.ActiveScene().name();
    if (now == l.args[0]) return CommandResult::Ok();
    return CommandResult::Fail("scene is '" + now + "'");
}

CommandResult ExpectActive(const Context&, Runtime& rt, const ScriptLine& l) {
    std::string why;
    GameObject* o = ObjectAt(rt, l.args[0], why);
    if (!o) return CommandResult::Fail(why);
    if (o->activeInHierarchy()) return CommandResult::Ok();
    return CommandResult::Fail("object '" + l.args[0] + "' is inactive");
}

CommandResult ExpectInactive(const Context&, Runtime& rt, const ScriptLine& l) {
    std::string why;
    GameObject* o = ObjectAt(rt, l.args[0], why);
    if (!o) return CommandResult::Fail(why);
    if (!o->activeInHierarchy()) return CommandResult::Ok();
    return CommandResult::Fail("object '" + l.args[0] + "' is active");
}

CommandResult ExpectText(const Context&, Runtime& rt, const ScriptLine& l) {
    std::string why;
    GameObject* o = ObjectAt(rt, l.args[0], why);
    if (!o) return CommandResult::Fail(why);
    Text* t = o->GetComponent<Text>();
    if (!t) t = o->GetComponentInChildren<Text>(true);
    if (!t) return CommandResult::Fail("object '" + l.args[0] + "' has no text");
    const std::string want = AfterWords(l.rest, 1);
    if (t->text == want) return CommandResult::Ok();
    return CommandResult::Fail("text is '" + t->text + "'");
}

std::string NeedText(const ScriptLine& l) {
    return l.rest.empty() ? "missing TEXT" : "";
}

CommandResult ExpectLog(const Context& c, Runtime&, const ScriptLine& l) {
    if (c.log.Contains(l.rest)) return CommandResult::Ok();
    return CommandResult::Fail("no log entry contains '" + l.rest + "'");
}

const char* ReachabilityText(NetworkReachability r) {
    switch (r) {
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "ReachableViaLocalAreaNetwork";
        case NetworkReachability::NotReachable:
            break;
    }
    return "NotReachable";
}

CommandResult Dump(const Context& c, Runtime& rt, const ScriptLine&) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // Milliseconds, as the log shows it.
    out["time"] = std::round(rt.clock().realTime * 1000) / 1000;
    out["scene"] = rt.ActiveScene().name();
    out["timeScale"] = rt.clock().timeScale;
    out["paused"] = rt.ApplicationPaused();
    out["reachability"] = ReachabilityText(Device::InternetReachability());
    for (const auto& [key, part] : c.registry.DumpParts())
        out[key] = part();
    std::printf("%s\n", out.dump().c_str());
    std::fflush(stdout);
    return CommandResult::Ok();
}

struct Entry {
    const char* name;
    const char* usage;
    std::string (*check)(const ScriptLine&);
    CommandResult (*run)(const Context&, Runtime&, const ScriptLine&);
};

constexpr Entry kCommands[] = {
    {"wait", "wait S", CheckSeconds, Wait},
    {"frames", "frames N", CheckFrames, Frames},
    {"click", "click PATH", OneArg, Click},
    {"toggle", "toggle PATH on|off", CheckOnOff, SetToggle},
    {"slide", "slide PATH VALUE", CheckSlide, Slide},
    {"expect scene", "expect scene NAME", OneArg, ExpectScene},
    {"expect active", "expect active PATH", OneArg, ExpectActive},
    {"expect inactive", "expect inactive PATH", OneArg, ExpectInactive},
    {"expect text", "expect text PATH TEXT", NeedPath, ExpectText},
    {"expect log", "expect log TEXT", NeedText, ExpectLog},
    {"dump", "dump", NoArgs, Dump},
};

}  // namespace

void AddCoreCommands(CommandRegistry& registry, const CaptureSink& log) {
    const auto context = std::make_shared<const Context>(Context{log, registry});
    for (const Entry& e : kCommands)
        registry.Add(e.name, {e.check,
                              [context, run = e.run](Runtime& rt, const ScriptLine& l) {
                                  return run(*context, rt, l);
                              },
                              e.usage});
    automation::AddDeviceCommands(registry);
}

}  // namespace hr
