#include "platform/sdk/sandbox/SandboxRecords.h"

#include <algorithm>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace hr {

JsonLinesFile::JsonLinesFile(const Runtime& runtime, std::string fileName)
    : path_(runtime.dataDir() + "/" + std::move(fileName)) {}

void JsonLinesFile::Append(const nlohmann::ordered_json& record) {
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (out) out << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (out) return;
    if (!reported_) Log::Error("[sandbox] cannot append to " + path_);
    reported_ = true;
}

std::string MaskIdentifier(const std::string& id) {
    constexpr size_t kShown = 4;
    if (id.size() < 12) return std::string(id.size(), '*');
    return std::string(id.size() - kShown, '*') + id.substr(id.size() - kShown);
}

SandboxTimer::SandboxTimer(Runtime& runtime) : runtime_(runtime) {
    hook_ = runtime.AddHook(FramePhase::Input, [this](double realSeconds) {
        now_ += realSeconds;
        std::vector<Pending> due;
        std::erase_if(pending_, [&](Pending& p) {
            if (p.due > now_ + 1e-9) return false;
            due.push_back(std::move(p));
            return true;
        });
        std::stable_sort(due.begin(), due.end(),
                         [](const Pending& a, const Pending& b) { return a.due < b.due; });
        for (Pending& p : due)
            runtime_.Post(std::move(p.call));
    });
}

SandboxTimer::~SandboxTimer() {
    runtime_.RemoveHook(hook_);
}

void SandboxTimer::After(double realSeconds, std::function<void()> call) {
    pending_.push_back({now_ + std::max(0.0, realSeconds), std::move(call)});
}

void AddSandboxRecordCommands(CommandRegistry& r) {
    struct Kind {
        const char* name;
        const char* file;
    };
    static constexpr Kind kinds[] = {{"analytics", "analytics-events.jsonl"},
                                     {"attribution", "attribution-records.jsonl"},
                                     {"revenue", "revenue-records.jsonl"}};
    auto fileOf = [](const std::string& name) -> const char* {
        for (const Kind& k : kinds)
            if (name == k.name) return k.file;
        return nullptr;
    };
    auto textOf = [](const ScriptLine& l) {
        const size_t space = l.rest.find(' ');
        return space == std::string::npos ? std::string() : l.rest.substr(space + 1);
    };
    r.Add("expect record",
          {[fileOf, textOf](const ScriptLine& l) -> std::string {
               if (l.args.size() < 2 || !fileOf(l.args[0]) || textOf(l).empty())
                   return "expected analytics|attribution|revenue TEXT";
               return "";
           },
           [fileOf, textOf](Runtime& rt, const ScriptLine& l) {
               const std::string path = rt.dataDir() + "/" + fileOf(l.args[0]);
               std::ifstream in(path, std::ios::binary);
               const std::string want = textOf(l);
               for (std::string line; std::getline(in, line);)
                   if (line.find(want) != std::string::npos) return CommandResult::Ok();
               return CommandResult::Fail("no line of " + path + " contains '" + want + "'");
           },
           "expect record analytics|attribution|revenue TEXT"});
}

}  // namespace hr
