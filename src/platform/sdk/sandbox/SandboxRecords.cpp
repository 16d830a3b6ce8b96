/*
 * Appends JSON records to a file reopened for each line, masks identifiers, and keeps delayed
 * calls in a list from which a per-frame Input hook posts the due ones to the runtime.
 */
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
    // Invalid UTF-8 in a string is replaced instead of making dump throw.
    if (out) out << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (out) return;
    if (!reported_) Log::Error("[sandbox] cannot append to " + path_);
    reported_ = true;
}

std::string MaskIdentifier(const std::string& id) {
    constexpr size_t kShown = 4;
    // Twelve characters become eight stars and the last four; eleven become eleven stars, so the
    // length still shows.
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
        // Calls falling due in one frame are posted by due time; the stable sort leaves equal
        // times in list order.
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

}  // namespace hr
