#include "platform/automation/Commands.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/ui/Widgets.h"

namespace hr {

void CommandRegistry::Add(const std::string& name, CommandSpec command) {
    commands_[name] = std::move(command);
}

const CommandSpec* CommandRegistry::Find(const std::string& name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

namespace {
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}
std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}
// The text after the first `count` words of `line`.
std::string AfterWords(const std::string& line, size_t count) {
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos) return {};
    }
    return Trim(line.substr(pos));
}
}  // namespace

std::string CommandRegistry::Parse(const std::string& text, int number, ScriptLine& out) const {
    const std::vector<std::string> words = Words(text);
    if (words.empty()) return "empty command";
    size_t nameWords = 0;
    const CommandSpec* command = nullptr;
    if (words.size() >= 2) {
        command = Find(words[0] + " " + words[1]);
        if (command) nameWords = 2;
    }
    if (!command) {
        command = Find(words[0]);
        nameWords = 1;
    }
    if (!command) {
        if (words.size() >= 2 && (words[0] == "expect" || words[0] == "key" || words[0] == "app"))
            return "unknown command '" + words[0] + " " + words[1] + "'";
        return "unknown command '" + words[0] + "'";
    }
    out.number = number;
    out.text = Trim(text);
    out.name = nameWords == 2 ? words[0] + " " + words[1] : words[0];
    out.args.assign(words.begin() + static_cast<long>(nameWords), words.end());
    out.rest = AfterWords(text, nameWords);
    if (command->check) {
        const std::string error = command->check(out);
        if (!error.empty()) return error + " (usage: " + command->usage + ")";
    }
    return {};
}

std::vector<std::string> CommandRegistry::Usages() const {
    std::vector<std::string> out;
    for (const auto& [name, command] : commands_)
        out.push_back(command.usage.empty() ? name : command.usage);
    return out;
}

void CommandRegistry::AddDumpPart(const std::string& key,
                                  std::function<nlohmann::ordered_json()> part) {
    dumpParts_[key] = std::move(part);
}

bool ParseNumber(const std::string& text, double& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out);
}

bool ParseInt(const std::string& text, long long& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

namespace {

// A wait or a frame count beyond a virtual day is a typing error, not a test: refused at
// parse time rather than run for days.
constexpr double kMaxWaitSeconds = 24 * 60 * 60;
constexpr long long kMaxWaitFrames = 24 * 60 * 60 * 60;

std::string ExactArgs(const ScriptLine& l, size_t n) {
    return l.args.size() == n ? "" : "expected " + std::to_string(n) + " argument(s)";
}

std::string NeedPath(const ScriptLine& l) {
    return l.args.empty() ? "missing PATH" : "";
}

// Finds the object at the line's PATH, or says why not.
GameObject* Object(Runtime& rt, const std::string& path, std::string& why) {
    GameObject* o = rt.FindObject(path);
    if (!o) why = "no object '" + path + "' in scene '" + rt.ActiveScene().name() + "'";
    return o;
}

template <class W>
W* Widget(Runtime& rt, const std::string& path, const char* kind, std::string& why) {
    GameObject* o = Object(rt, path, why);
    if (!o) return nullptr;
    if (!o->activeInHierarchy()) {
        why = "object '" + path + "' is not active";
        return nullptr;
    }
    W* w = o->GetComponent<W>();
    if (!w) {
        why = "object '" + path + "' has no " + kind;
        return nullptr;
    }
    return w;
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

void RunFramesFor(Runtime& rt, double seconds) {
    rt.RunSeconds(seconds);
}

}  // namespace

void AddCoreCommands(CommandRegistry& r, const CaptureSink& log) {
    r.Add("wait", {[](const ScriptLine& l) -> std::string {
                       double s = 0;
                       if (l.args.size() != 1 || !ParseNumber(l.args[0], s) || s < 0)
                           return "expected a number of seconds";
                       if (s > kMaxWaitSeconds)
                           return "expected a number of seconds up to a virtual day (86400)";
                       return "";
                   },
                   [](Runtime& rt, const ScriptLine& l) {
                       double s = 0;
                       ParseNumber(l.args[0], s);
                       RunFramesFor(rt, s);
                       return CommandResult::Ok();
                   },
                   "wait S"});
    r.Add("frames", {[](const ScriptLine& l) -> std::string {
                         long long n = 0;
                         if (l.args.size() != 1 || !ParseInt(l.args[0], n) || n < 0)
                             return "expected a whole number of frames";
                         if (n > kMaxWaitFrames)
                             return "expected a whole number of frames up to a virtual day "
                                    "(5184000)";
                         return "";
                     },
                     [](Runtime& rt, const ScriptLine& l) {
                         long long n = 0;
                         ParseInt(l.args[0], n);
                         rt.RunFrames(static_cast<int>(n));
                         return CommandResult::Ok();
                     },
                     "frames N"});
    r.Add("click",
          {[](const ScriptLine& l) { return ExactArgs(l, 1); },
           [](Runtime& rt, const ScriptLine& l) {
               std::string why;
               Button* b = Widget<Button>(rt, l.args[0], "button", why);
               if (!b) return CommandResult::Fail(why);
               if (!b->interactable || !b->enabled())
                   return CommandResult::Fail("button '" + l.args[0] + "' is not interactable");
               rt.Guard(b, "", [b] { b->Press(); });
               return CommandResult::Ok();
           },
           "click PATH"});
    r.Add("toggle",
          {[](const ScriptLine& l) -> std::string {
               if (l.args.size() != 2 || (l.args[1] != "on" && l.args[1] != "off"))
                   return "expected PATH on|off";
               return "";
           },
           [](Runtime& rt, const ScriptLine& l) {
               std::string why;
               Toggle* t = Widget<Toggle>(rt, l.args[0], "toggle", why);
               if (!t) return CommandResult::Fail(why);
               if (!t->interactable)
                   return CommandResult::Fail("toggle '" + l.args[0] + "' is not interactable");
               rt.Guard(t, "", [&] { t->SetIsOn(l.args[1] == "on"); });
               return CommandResult::Ok();
           },
           "toggle PATH on|off"});
    r.Add("slide",
          {[](const ScriptLine& l) -> std::string {
               double v = 0;
               if (l.args.size() != 2 || !ParseNumber(l.args[1], v)) return "expected PATH VALUE";
               return "";
           },
           [](Runtime& rt, const ScriptLine& l) {
               std::string why;
               Slider* s = Widget<Slider>(rt, l.args[0], "slider", why);
               if (!s) return CommandResult::Fail(why);
               if (!s->interactable)
                   return CommandResult::Fail("slider '" + l.args[0] + "' is not interactable");
               double v = 0;
               ParseNumber(l.args[1], v);
               rt.Guard(s, "", [&] { s->SetValue(static_cast<float>(v)); });
               return CommandResult::Ok();
           },
           "slide PATH VALUE"});
    r.Add("key back", {[](const ScriptLine& l) { return ExactArgs(l, 0); },
                       [](Runtime&, const ScriptLine&) {
                           Device::Get().PressBackKey();
                           return CommandResult::Ok();
                       },
                       "key back"});
    r.Add("network", {[](const ScriptLine& l) -> std::string {
                          if (l.args.size() != 1 || (l.args[0] != "on" && l.args[0] != "off"))
                              return "expected on|off";
                          return "";
                      },
                      [](Runtime&, const ScriptLine& l) {
                          Device::Get().SetReachabilityOverride(
                              l.args[0] == "on" ? NetworkReachability::ReachableViaLocalAreaNetwork
                                                : NetworkReachability::NotReachable);
                          return CommandResult::Ok();
                      },
                      "network on|off"});
    r.Add("app pause", {[](const ScriptLine& l) { return ExactArgs(l, 0); },
                        [](Runtime& rt, const ScriptLine&) {
                            rt.SetApplicationPaused(true);
                            return CommandResult::Ok();
                        },
                        "app pause"});
    r.Add("app resume", {[](const ScriptLine& l) { return ExactArgs(l, 0); },
                         [](Runtime& rt, const ScriptLine&) {
                             rt.SetApplicationPaused(false);
                             return CommandResult::Ok();
                         },
                         "app resume"});
    r.Add("expect scene", {[](const ScriptLine& l) { return ExactArgs(l, 1); },
                           [](Runtime& rt, const ScriptLine& l) {
                               const std::string& now = rt.ActiveScene().name();
                               if (now == l.args[0]) return CommandResult::Ok();
                               return CommandResult::Fail("scene is '" + now + "'");
                           },
                           "expect scene NAME"});
    r.Add("expect active",
          {[](const ScriptLine& l) { return ExactArgs(l, 1); },
           [](Runtime& rt, const ScriptLine& l) {
               std::string why;
               GameObject* o = Object(rt, l.args[0], why);
               if (!o) return CommandResult::Fail(why);
               if (o->activeInHierarchy()) return CommandResult::Ok();
               return CommandResult::Fail("object '" + l.args[0] + "' is inactive");
           },
           "expect active PATH"});
    r.Add("expect inactive",
          {[](const ScriptLine& l) { return ExactArgs(l, 1); },
           [](Runtime& rt, const ScriptLine& l) {
               std::string why;
               GameObject* o = Object(rt, l.args[0], why);
               if (!o) return CommandResult::Fail(why);
               if (!o->activeInHierarchy()) return CommandResult::Ok();
               return CommandResult::Fail("object '" + l.args[0] + "' is active");
           },
           "expect inactive PATH"});
    r.Add("expect text",
          {[](const ScriptLine& l) { return NeedPath(l); },
           [](Runtime& rt, const ScriptLine& l) {
               std::string why;
               GameObject* o = Object(rt, l.args[0], why);
               if (!o) return CommandResult::Fail(why);
               Text* t = o->GetComponent<Text>();
               if (!t) t = o->GetComponentInChildren<Text>(true);
               if (!t) return CommandResult::Fail("object '" + l.args[0] + "' has no text");
               const std::string want = AfterWords(l.rest, 1);
               if (t->text == want) return CommandResult::Ok();
               return CommandResult::Fail("text is '" + t->text + "'");
           },
           "expect text PATH TEXT"});
    r.Add("expect log",
          {[](const ScriptLine& l) -> std::string { return l.rest.empty() ? "missing TEXT" : ""; },
           [&log](Runtime&, const ScriptLine& l) {
               if (log.Contains(l.rest)) return CommandResult::Ok();
               return CommandResult::Fail("no log entry contains '" + l.rest + "'");
           },
           "expect log TEXT"});
    r.Add("dump", {[](const ScriptLine& l) { return ExactArgs(l, 0); },
                   [&r](Runtime& rt, const ScriptLine&) {
                       nlohmann::ordered_json out = nlohmann::ordered_json::object();
                       // Milliseconds, as the log shows it.
                       out["time"] = std::round(rt.clock().realTime * 1000) / 1000;
                       out["scene"] = rt.ActiveScene().name();
                       out["timeScale"] = rt.clock().timeScale;
                       out["paused"] = rt.ApplicationPaused();
                       out["reachability"] = ReachabilityText(Device::InternetReachability());
                       for (const auto& [key, part] : r.DumpParts())
                           out[key] = part();
                       std::printf("%s\n", out.dump().c_str());
                       std::fflush(stdout);
                       return CommandResult::Ok();
                   },
                   "dump"});
}

}  // namespace hr
