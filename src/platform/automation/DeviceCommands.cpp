// The device's commands: the back key, reachability, the application's pause and return, and
// the calendar date ("days N" and the dump line's "date").
#include "platform/automation/CommandHelpers.h"
#include "platform/automation/Commands.h"
#include "platform/core/Runtime.h"
#include "platform/device/Calendar.h"
#include "platform/device/Device.h"

namespace hr {

namespace {

using namespace automation;

CommandResult KeyBack(Runtime&, const ScriptLine&) {
    Device::Get().PressBackKey();
    return CommandResult::Ok();
}

// Unlike the toggle command's check, this one takes no PATH: `on` or `off` is the only argument,
// so Network and AppFocus can read args[0] untested.
std::string CheckOnOff(const ScriptLine& l) {
    if (l.args.size() != 1 || (l.args[0] != "on" && l.args[0] != "off")) return "expected on|off";
    return "";
}

CommandResult Network(Runtime&, const ScriptLine& l) {
    // Both words set an override: `on` reports a local area network, it does not take the override
    // away.
    Device::Get().SetReachabilityOverride(l.args[0] == "on"
                                              ? NetworkReachability::ReachableViaLocalAreaNetwork
                                              : NetworkReachability::NotReachable);
    return CommandResult::Ok();
}

CommandResult AppPause(Runtime& rt, const ScriptLine&) {
    rt.SetApplicationPaused(true);
    return CommandResult::Ok();
}

CommandResult AppResume(Runtime& rt, const ScriptLine&) {
    rt.SetApplicationPaused(false);
    return CommandResult::Ok();
}

CommandResult AppFocus(Runtime& rt, const ScriptLine& l) {
    rt.SetApplicationFocused(l.args[0] == "on");
    return CommandResult::Ok();
}

std::string CheckDays(const ScriptLine& l) {
    // The upper bound also keeps the count within the int that Days narrows it to. 0 is accepted;
    // a fraction such as 1.5 is refused by ParseInt.
    long long n = 0;
    if (l.args.size() != 1 || !ParseInt(l.args[0], n) || n < 0 || n > 100000)
        return "expected a whole number of days from 0 to 100000";
    return "";
}

CommandResult Days(Runtime&, const ScriptLine& l) {
    long long n = 0;
    ParseInt(l.args[0], n);
    Calendar::Get().MoveForward(static_cast<int>(n));
    return CommandResult::Ok();
}

}  // namespace

// Called from AddCoreCommands, so these come with the core set; the calendar's command does not
// and needs its own call to AddCalendarCommands.
void automation::AddDeviceCommands(CommandRegistry& r) {
    r.Add("key back", {NoArgs, KeyBack, "key back"});
    r.Add("network", {CheckOnOff, Network, "network on|off"});
    r.Add("app pause", {NoArgs, AppPause, "app pause"});
    r.Add("app resume", {NoArgs, AppResume, "app resume"});
    r.Add("app focus", {CheckOnOff, AppFocus, "app focus on|off"});
}

void AddCalendarCommands(CommandRegistry& r) {
    r.Add("days", {CheckDays, Days, "days N"});
    // Evaluated at each dump, not at registration, so a dump after `days 1` asks the calendar
    // again.
    r.AddDumpPart("date", [] { return Calendar::DateText(Calendar::Today()); });
}

}  // namespace hr
