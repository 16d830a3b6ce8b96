// The sandbox SDKs' commands: the full-screen sandbox ad ("ad finish", "expect ad"), the
// mediated views ("banner click"), and the records the sandbox receivers keep
// ("expect record").
#include <fstream>

#include "platform/automation/CommandHelpers.h"
#include "platform/automation/Commands.h"
#include "platform/core/Runtime.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/sdk/sandbox/SandboxMediationSdk.h"

namespace hr {

namespace {

std::string NoArgs(const ScriptLine& l) {
    return l.args.empty() ? "" : "expected no arguments";
}

CommandResult AdFinish(Runtime&, const ScriptLine&) {
    if (SandboxAdScreen::Get().Finish()) return CommandResult::Ok();
    return CommandResult::Fail("no ad covers the screen");
}

CommandResult AdClose(Runtime&, const ScriptLine&) {
    if (SandboxAdScreen::Get().Close()) return CommandResult::Ok();
    return CommandResult::Fail("no ad covers the screen");
}

CommandResult AdClick(Runtime&, const ScriptLine&) {
    if (SandboxAdScreen::Get().Click()) return CommandResult::Ok();
    return CommandResult::Fail("no ad covers the screen");
}

// These words have to stay the same as those of SandboxAdKindText, since ExpectAd compares the
// argument with its text letter by letter. NONE, in capitals, asks for a screen without an ad.
std::string CheckAdKind(const ScriptLine& l) {
    static const char* kinds[] = {"NONE", "interstitial", "rewarded", "appopen"};
    if (l.args.size() == 1)
        for (const char* k : kinds)
            if (l.args[0] == k) return "";
    return "expected NONE|interstitial|rewarded|appopen";
}

CommandResult ExpectAd(Runtime&, const ScriptLine& l) {
    const char* now = SandboxAdKindText(SandboxAdScreen::Get().Covering());
    if (l.args[0] == now) return CommandResult::Ok();
    return CommandResult::Fail(std::string("the screen shows ") + now);
}

// The cast gives null when another mediation SDK is installed, and the line then fails with that
// reason. Otherwise a false from ClickView becomes the second message.
CommandResult ClickView(MediationFormat format) {
    auto* sandbox = dynamic_cast<SandboxMediationSdk*>(&MediationSdk::Get());
    if (!sandbox) return CommandResult::Fail("the mediation SDK is not the sandbox");
    if (sandbox->ClickView(format)) return CommandResult::Ok();
    return CommandResult::Fail(std::string("no filled ") + MediationFormatLabel(format) +
                               " view is visible");
}

// The record files of the sandbox receivers, by the name a script gives them.
struct RecordKind {
    const char* name;
    const char* file;
};
constexpr RecordKind kRecordKinds[] = {{"analytics", "analytics-events.jsonl"},
                                       {"attribution", "attribution-records.jsonl"},
                                       {"revenue", "revenue-records.jsonl"}};

// Null means an unknown name. CheckRecord turns it into a refusal, so ExpectRecord can use the
// result without testing it.
const char* RecordFile(const std::string& name) {
    for (const RecordKind& k : kRecordKinds)
        if (name == k.name) return k.file;
    return nullptr;
}

// Everything after the first space, inner spaces included: "revenue banner 0.01" gives "banner
// 0.01". Without a space the result is empty, which CheckRecord refuses.
std::string RecordText(const ScriptLine& l) {
    const size_t space = l.rest.find(' ');
    return space == std::string::npos ? std::string() : l.rest.substr(space + 1);
}

std::string CheckRecord(const ScriptLine& l) {
    // The count is tested first, because args[0] may be read only once there is an argument.
    if (l.args.size() < 2 || !RecordFile(l.args[0]) || RecordText(l).empty())
        return "expected analytics|attribution|revenue TEXT";
    return "";
}

// Reads the file from its start each time, so a record matched by an earlier line matches again;
// there is no mark as there is for the log. The text must lie within a single line of the file. A
// file that cannot be opened yields no lines and ends in the same failure as a text that is not
// found.
CommandResult ExpectRecord(Runtime& rt, const ScriptLine& l) {
    const std::string path = rt.dataDir() + "/" + RecordFile(l.args[0]);
    std::ifstream in(path, std::ios::binary);
    const std::string want = RecordText(l);
    for (std::string line; std::getline(in, line);)
        if (line.find(want) != std::string::npos) return CommandResult::Ok();
    return CommandResult::Fail("no line of " + path + " contains '" + want + "'");
}

}  // namespace

void AddSandboxAdCommands(CommandRegistry& r) {
    r.Add("ad finish", {NoArgs, AdFinish, "ad finish"});
    r.Add("ad close", {NoArgs, AdClose, "ad close"});
    r.Add("ad click", {NoArgs, AdClick, "ad click"});
    r.Add("expect ad", {CheckAdKind, ExpectAd, "expect ad NONE|interstitial|rewarded|appopen"});
}

// A registered command has no parameter for the view's format, so each lambda fixes one and leaves
// the work to ClickView.
void AddSandboxMediationCommands(CommandRegistry& r) {
    r.Add("banner click",
          {NoArgs, [](Runtime&, const ScriptLine&) { return ClickView(MediationFormat::Banner); },
           "banner click"});
    r.Add("mrec click",
          {NoArgs, [](Runtime&, const ScriptLine&) { return ClickView(MediationFormat::MRec); },
           "mrec click"});
}

void AddSandboxRecordCommands(CommandRegistry& r) {
    r.Add("expect record",
          {CheckRecord, ExpectRecord, "expect record analytics|attribution|revenue TEXT"});
}

}  // namespace hr
