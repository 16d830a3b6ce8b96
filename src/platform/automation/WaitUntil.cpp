// "wait until CONDITION [timeout S]": any expectation, evaluated by its own `expect` command
// before the first frame and after each frame, until it holds or the timeout has passed.
#include <cmath>

#include "platform/automation/CommandHelpers.h"
#include "platform/automation/Commands.h"
#include "platform/core/Runtime.h"

namespace hr {

namespace {

// A wait whose line names no timeout gives up after this many virtual seconds.
constexpr double kDefaultTimeoutSeconds = 10;
// As for `wait S`: beyond a virtual day is a typing error.
constexpr double kMaxTimeoutSeconds = 24 * 60 * 60;

// `text` without its last `count` words.
std::string WithoutLastWords(std::string text, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const size_t end = text.find_last_not_of(" \t");
        if (end == std::string::npos) return {};
        const size_t space = text.find_last_of(" \t", end);
        text.resize(space == std::string::npos ? 0 : space);
    }
    const size_t end = text.find_last_not_of(" \t");
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}

CommandResult WaitForCondition(const CommandRegistry& registry, Runtime& rt, const ScriptLine& l) {
    ScriptLine condition;
    double timeout = 0;
    if (const std::string why = ParseWaitCondition(registry, l, condition, timeout); !why.empty())
        return CommandResult::Fail(why);
    const CommandSpec* expect = registry.Find(condition.name);
    const double frames = std::round(timeout / rt.clock().frameSeconds);
    for (double frame = 0;; ++frame) {
        CommandResult seen = expect->run(rt, condition);
        if (seen.ok) return seen;
        if (rt.QuitRequested())
            return CommandResult::Fail("the game quit while waiting: " + seen.message);
        if (frame >= frames)
            return CommandResult::Fail(seen.message + " after waiting " +
                                       automation::NumberText(timeout) + " s");
        rt.Frame();
    }
}

}  // namespace

std::string ParseWaitCondition(const CommandRegistry& registry, const ScriptLine& l,
                               ScriptLine& condition, double& timeout) {
    timeout = kDefaultTimeoutSeconds;
    std::string text = l.rest;
    const size_t n = l.args.size();
    if (n >= 2 && l.args[n - 2] == "timeout") {
        if (!ParseNumber(l.args[n - 1], timeout) || timeout < 0 || timeout > kMaxTimeoutSeconds)
            return "expected timeout S, a number of seconds up to a virtual day (86400)";
        text = WithoutLastWords(text, 2);
    }
    if (text.empty()) return "missing CONDITION";
    return registry.Parse("expect " + text, l.number, condition);
}

void automation::AddWaitUntil(CommandRegistry& registry) {
    registry.Add("wait until", {[&registry](const ScriptLine& l) {
                                    ScriptLine condition;
                                    double timeout = 0;
                                    return ParseWaitCondition(registry, l, condition, timeout);
                                },
                                [&registry](Runtime& rt, const ScriptLine& l) {
                                    return WaitForCondition(registry, rt, l);
                                },
                                "wait until CONDITION [timeout S]"});
}

}  // namespace hr
