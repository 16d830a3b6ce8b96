/*
 * Runs fixed-step callbacks in stage order, whatever order they were added in. A per-runtime
 * StageHooks service registers a single runtime hook that walks its three stage lists, and within
 * a stage hooks run in the order they were added.
 */
#include "platform/physics/StepStages.h"

#include <array>
#include <vector>

#include "platform/core/Runtime.h"

namespace hr {

namespace {
// The runtime has one fixed-step hook list; the stages run from one hook in stage order.
struct StageHooks {
    explicit StageHooks(Runtime& runtime) : runtime_(runtime) {
        hookId_ = runtime.AddHook(FramePhase::FixedStep, [this](double seconds) {
            for (auto& stage : stages_)
                for (size_t i = 0; i < stage.size(); ++i)
                    if (stage[i].second) stage[i].second(seconds);
        });
    }
    ~StageHooks() { runtime_.RemoveHook(hookId_); }
    Runtime& runtime_;
    int hookId_;
    int nextId_ = 0;
    std::array<std::vector<std::pair<int, std::function<void(double)>>>, 3> stages_;
};
}  // namespace

// Ids start at 1 and are shared by all stages, so an id alone identifies a hook.
int AddStepHook(Runtime& runtime, StepStage stage, std::function<void(double)> hook) {
    auto& hooks = runtime.Service<StageHooks>();
    const int id = ++hooks.nextId_;
    hooks.stages_[static_cast<size_t>(stage)].push_back({id, std::move(hook)});
    return id;
}

void RemoveStepHook(Runtime& runtime, int id) {
    if (auto* hooks = runtime.FindService<StageHooks>())
        for (auto& stage : hooks->stages_)
            for (auto& h : stage)
                if (h.first == id) h.second = nullptr;
}

}  // namespace hr
