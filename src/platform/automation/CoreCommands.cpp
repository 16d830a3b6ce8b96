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

using namespace automation;

namespace {

// What the commands of a run share.
struct Context {
    const CaptureSink& log;
    // The registry holds the commands that hold this context, so this refers back to the owner: a
    // copied or moved registry would still dump the parts of the one passed to AddCoreCommands.
    const CommandRegistry& registry;
    // The log entries written up to the end of the last expectation line: `expect new log`
    // looks only at those after it.
    size_t logMark = 0;
};

// A wait or a frame count beyond a virtual day is a typing error, not a test: refused at
// parse time rather than run for days.
constexpr double kMaxWaitSeconds = 24 * 60 * 60;
// Counted at 60 frames a virtual second: 86400 * 60 = 5184000, which also fits the int that Frames
// narrows its count to.
constexpr long long kMaxWaitFrames = 24 * 60 * 60 * 60;

std::string CheckSeconds(const ScriptLine& l) {
    double s = 0;
    if (l.args.size() != 1 || !ParseNumber(l.args[0], s) || s < 0)
        return "expected a number of seconds";
    if (s > kMaxWaitSeconds) return "expected a number of seconds up to a virtual day (86400)";
    return "";
}

CommandResult Wait(Context&, Runtime& rt, const ScriptLine& l) {
    double s = 0;
    // The result is not looked at, because CheckSeconds accepted this same text when the line was
    // parsed. Frames and Slide rely on their checks in the same way.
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

CommandResult Frames(Context&, Runtime& rt, const ScriptLine& l) {
    long long n = 0;
    ParseInt(l.args[0], n);
    rt.RunFrames(static_cast<int>(n));
    return CommandResult::Ok();
}

// Arguments are split at blanks, so a path or scene name containing a space counts as two and is
// refused here.
std::string OneArg(const ScriptLine& l) {
    return ExactArgs(l, 1);
}

// Finds the button, then asks InputRefusal whether a player could press it, so a script cannot
// click a disabled button or one under a modal screen. A missing object, an inactive one, one
// without a button and a refused press each fail with their own message. What the press leads to
// is left to later expectations.
CommandResult Click(Context&, Runtime& rt, const ScriptLine& l) {
    std::string why;
    Button* b = WidgetAt<Button>(rt, l.args[0], "button", why);
    if (!b) return CommandResult::Fail(why);
    if (const std::string refused = InputRefusal(*b, "button", l.args[0]); !refused.empty())
        return CommandResult::Fail(refused);
    rt.Guard(b, "", [b] { b->Press(); });
    return CommandResult::Ok();
}

std::string CheckOnOff(const ScriptLine& l) {
    if (l.args.size() != 2 || (l.args[1] != "on" && l.args[1] != "off"))
        return "expected PATH on|off";
    return "";
}

CommandResult SetToggle(Context&, Runtime& rt, const ScriptLine& l) {
    std::string why;
    Toggle* t = WidgetAt<Toggle>(rt, l.args[0], "toggle", why);
    if (!t) return CommandResult::Fail(why);
    if (const std::string refused = InputRefusal(*t, "toggle", l.args[0]); !refused.empty())
        return CommandResult::Fail(refused);
    // CheckOnOff let only "on" and "off" through, so whatever is not "on" means off. The value is
    // set, not flipped: "toggle PATH on" asks for on even when it is on already.
    rt.Guard(t, "", [&] { t->SetIsOn(l.args[1] == "on"); });
    return CommandResult::Ok();
}

std::string CheckSlide(const ScriptLine& l) {
    double v = 0;
    if (l.args.size() != 2 || !ParseNumber(l.args[1], v)) return "expected PATH VALUE";
    return "";
}

CommandResult Slide(Context&, Runtime& rt, const ScriptLine& l) {
    std::string why;
    Slider* s = WidgetAt<Slider>(rt, l.args[0], "slider", why);
    if (!s) return CommandResult::Fail(why);
    if (const std::string refused = InputRefusal(*s, "slider", l.args[0]); !refused.empty())
        return CommandResult::Fail(refused);
    double v = 0;
    ParseNumber(l.args[1], v);
    rt.Guard(s, "", [&] { s->SetValue(static_cast<float>(v)); });
    return CommandResult::Ok();
}

CommandResult ExpectScene(Context&, Runtime& rt, const ScriptLine& l) {
    const std::string& now = rt.ActiveScene().name();
    if (now == l.args[0]) return CommandResult::Ok();
    return CommandResult::Fail("scene is '" + now + "'");
}

CommandResult ExpectActive(Context&, Runtime& rt, const ScriptLine& l) {
    std::string why;
    GameObject* o = ObjectAt(rt, l.args[0], why);
    if (!o) return CommandResult::Fail(why);
    if (o->activeInHierarchy()) return CommandResult::Ok();
    return CommandResult::Fail("object '" + l.args[0] + "' is inactive");
}

// A path that names no object fails here too: being absent does not count as inactive, so a
// mistyped path cannot pass.
CommandResult ExpectInactive(Context&, Runtime& rt, const ScriptLine& l) {
    std::string why;
    GameObject* o = ObjectAt(rt, l.args[0], why);
    if (!o) return CommandResult::Fail(why);
    if (!o->activeInHierarchy()) return CommandResult::Ok();
    return CommandResult::Fail("object '" + l.args[0] + "' is active");
}

CommandResult ExpectText(Context&, Runtime& rt, const ScriptLine& l) {
    std::string why;
    GameObject* o = ObjectAt(rt, l.args[0], why);
    if (!o) return CommandResult::Fail(why);
    Text* t = o->GetComponent<Text>();
    if (!t) t = o->GetComponentInChildren<Text>(true);
    if (!t) return CommandResult::Fail("object '" + l.args[0] + "' has no text");
    // Taken from `rest` so that inner spaces count; leading and trailing blanks are gone. With
    // "expect text PATH" alone the wanted text is empty, and the line passes only when the
    // object's text is empty.
    const std::string want = AfterWords(l.rest, 1);
    if (t->text == want) return CommandResult::Ok();
    return CommandResult::Fail("text is '" + t->text + "'");
}

std::string NeedText(const ScriptLine& l) {
    return l.rest.empty() ? "missing TEXT" : "";
}

// A toggle's value is on or off, a slider's a number; a slider matches within kValueTolerance,
// since its value is kept as a float.
constexpr double kValueTolerance = 1e-4;

// Both forms pass for any path, because the kind of widget is known only at run time; ExpectValue
// reports a number given for a toggle, or on|off given for a slider.
std::string CheckValue(const ScriptLine& l) {
    double v = 0;
    if (l.args.size() != 2 ||
        (l.args[1] != "on" && l.args[1] != "off" && !ParseNumber(l.args[1], v)))
        return "expected PATH on|off|NUMBER";
    return "";
}

CommandResult ExpectValue(Context&, Runtime& rt, const ScriptLine& l) {
    const std::string& path = l.args[0];
    const std::string& want = l.args[1];
    std::string why;
    GameObject* o = ObjectAt(rt, path, why);
    if (!o) return CommandResult::Fail(why);
    if (const Toggle* t = o->GetComponent<Toggle>()) {
        const std::string now = t->isOn() ? "on" : "off";
        if (want == now) return CommandResult::Ok();
        if (want != "on" && want != "off")
            return CommandResult::Fail("toggle '" + path + "' is " + now + ": expected on|off");
        return CommandResult::Fail("toggle '" + path + "' is " + now);
    }
    if (const Slider* s = o->GetComponent<Slider>()) {
        double v = 0;
        if (!ParseNumber(want, v))
            return CommandResult::Fail("slider '" + path + "' is " + NumberText(s->value()) +
                                       ": expected a number");
        // A slider holding 0.3 as a float is about 1.2e-8 away from the double 0.3, well inside
        // 1e-4; one at 0.501 is 0.001 away from a wanted 0.5 and fails.
        if (std::fabs(s->value() - v) <= kValueTolerance) return CommandResult::Ok();
        return CommandResult::Fail("slider '" + path + "' is " + NumberText(s->value()));
    }
    return CommandResult::Fail("object '" + path + "' has no toggle or slider");
}

// Interactable as the player would find it: the object active, its button, toggle or slider
// enabled and interactable, and no modal screen drawn over it.
CommandResult ExpectInteractable(Context&, Runtime& rt, const ScriptLine& l) {
    const std::string& path = l.args[0];
    std::string why;
    GameObject* o = ObjectAt(rt, path, why);
    if (!o) return CommandResult::Fail(why);
    if (!o->activeInHierarchy()) return CommandResult::Fail("object '" + path + "' is not active");
    // Built on the same InputRefusal as the commands that press: a pass means click, toggle or
    // slide would be accepted at this moment. The first kind present decides, in the order button,
    // toggle, slider.
    const auto verdict = [&](const auto& widget, const char* kind) {
        const std::string refused = InputRefusal(widget, kind, path);
        return refused.empty() ? CommandResult::Ok() : CommandResult::Fail(refused);
    };
    if (const Button* b = o->GetComponent<Button>()) return verdict(*b, "button");
    if (const Toggle* t = o->GetComponent<Toggle>()) return verdict(*t, "toggle");
    if (const Slider* s = o->GetComponent<Slider>()) return verdict(*s, "slider");
    return CommandResult::Fail("object '" + path + "' has no button, toggle or slider");
}

CommandResult ExpectLog(Context& c, Runtime&, const ScriptLine& l) {
    if (c.log.Contains(l.rest)) return CommandResult::Ok();
    return CommandResult::Fail("no log entry contains '" + l.rest + "'");
}

// "expect new log TEXT": the command is "expect new", its first word "log".
std::string CheckNewLog(const ScriptLine& l) {
    return l.args.size() >= 2 && l.args[0] == "log" ? "" : "expected log TEXT";
}

// Looks past the mark left by the previous expectation, of whatever kind. If the mark is 10 and
// entry 11 says "saved", an `expect scene` in between moves the mark to 11, and a following
// `expect new log saved` no longer finds that entry. The mark moves after a line has run, so this
// line still searches from the old one.
CommandResult ExpectNewLog(Context& c, Runtime&, const ScriptLine& l) {
    const std::string text = ExpectedLogText(l);
    if (c.log.ContainsSince(text, c.logMark)) return CommandResult::Ok();
    return CommandResult::Fail("no log entry since the previous expectation contains '" + text +
                               "'");
}

std::string CheckTree(const ScriptLine& l) {
    return l.args.size() <= 1 ? "" : "expected at most one PATH";
}

// Without a PATH, the active scene's roots and then the surviving objects are printed, each group
// under a heading and so indented from level 1; with a PATH, the object itself starts at level 0.
// The text is built first, so a path that is not found fails without printing.
CommandResult Tree(Context&, Runtime& rt, const ScriptLine& l) {
    std::string out;
    if (l.args.empty()) {
        out = "scene " + PrintableText(rt.ActiveScene().name()) + ":\n";
        for (const auto& root : rt.ActiveScene().roots())
            AppendObjectTree(*root, 1, out);
        out += "surviving objects:\n";
        for (const auto& root : rt.Survivors().roots())
            AppendObjectTree(*root, 1, out);
    } else {
        std::string why;
        GameObject* o = ObjectAt(rt, l.args[0], why);
        if (!o) return CommandResult::Fail(why);
        AppendObjectTree(*o, 0, out);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return CommandResult::Ok();
}

CommandResult Dump(Context& c, Runtime& rt, const ScriptLine&) {
    // Keeps keys in the order they are set: the fixed ones first, then the registered parts sorted
    // by key. A part registered under a fixed key such as "scene" replaces that value. The time is
    // rounded to three decimals, 12.34567 becoming 12.346.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // Milliseconds, as the log shows it.
    out["time"] = std::round(rt.clock().realTime * 1000) / 1000;
    out["scene"] = rt.ActiveScene().name();
    out["timeScale"] = rt.clock().timeScale;
    out["paused"] = rt.ApplicationPaused();
    out["reachability"] = EnumName(Device::InternetReachability());
    // A run of the program keeps none: its log expectations are answered without the entries.
    out["logEntriesKept"] = c.log.Kept();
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
    CommandResult (*run)(Context&, Runtime&, const ScriptLine&);
};

// Runs that index args rely on the check beside them to guarantee those arguments, so change the
// two together. `expect new` is registered without "log" because a name has two words at most;
// "log" arrives as its first argument.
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
    {"expect value", "expect value PATH on|off|NUMBER", CheckValue, ExpectValue},
    {"expect interactable", "expect interactable PATH", OneArg, ExpectInteractable},
    {"expect log", "expect log TEXT", NeedText, ExpectLog},
    {"expect new", "expect new log TEXT", CheckNewLog, ExpectNewLog},
    {"tree", "tree [PATH]", CheckTree, Tree},
    {"dump", "dump", NoArgs, Dump},
};

}  // namespace

// "expect new" leaves "log saved game" in `rest`, so one more word is dropped to get "saved game".
std::string automation::ExpectedLogText(const ScriptLine& l) {
    if (l.name == "expect log") return l.rest;
    if (l.name == "expect new") return AfterWords(l.rest, 1);
    return "";
}

void AddCoreCommands(CommandRegistry& registry, const CaptureSink& log) {
    // One context is shared by the commands and the observer: the mark the observer sets has to be
    // the one ExpectNewLog reads. The captured pointers keep it alive as long as the registry
    // holds them.
    const auto context = std::make_shared<Context>(Context{log, registry});
    for (const Entry& e : kCommands)
        registry.Add(e.name, {e.check,
                              [context, run = e.run](Runtime& rt, const ScriptLine& l) {
                                  return run(*context, rt, l);
                              },
                              e.usage});
    registry.ObserveLines([context](const ScriptLine& line, const CommandResult&, double) {
        // The result is ignored, so a failed expectation moves the mark too. Other lines leave it,
        // so what a click logs still counts as new for the expectation after it.
        if (IsExpectation(line)) context->logMark = context->log.Written();
    });
    automation::AddWaitUntil(registry);
    automation::AddDeviceCommands(registry);
}

}  // namespace hr
