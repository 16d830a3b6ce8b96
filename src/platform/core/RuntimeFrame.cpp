// The frame: its steps in order, fixed steps, starts, hooks and pause notices.
#include "platform/core/RuntimeState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/core/Walk.h"

namespace hr {

using walk::MarkedForDestroy;
using walk::WalkActive;
using walk::WalkAll;

void Runtime::Frame() {
    // Half a frame of slack: a limit of whole frames is met by the frame that reaches it.
    if (timeLimit_ &&
        clock_.realTime + clock_.frameSeconds > *timeLimit_ + clock_.frameSeconds / 2) {
        timeLimitReached_ = quitRequested_ = true;
        return;
    }
    clock_.Advance(clock_.frameSeconds, !paused_);

    // 1. Input.
    RunHooks(HookSlot(FramePhase::Input), clock_.unscaledDeltaTime);
    if (!state_->appNotices_.empty()) {
        const std::vector<AppNotice> notices = std::move(state_->appNotices_);
        state_->appNotices_.clear();
        for (const AppNotice& n : notices)
            DeliverAppNotice(n);
    }
    if (paused_) {
        // The screen is still drawn (what covers it, too).
        RunHooks(HookSlot(FramePhase::Draw), clock_.unscaledDeltaTime);
        RunDestroys();  // what a pause notice destroyed is gone at the end of this frame too
        return;
    }
    if (!state_->posted_.empty()) {
        const auto calls = std::move(state_->posted_);
        state_->posted_.clear();
        for (const auto& call : calls)
            Guard(nullptr, "a main-thread call", call);
    }

    // 2. Scene switch.
    ProcessSceneLoads();

    // 3. Controls, merged once for the steps that follow.
    RunHooks(HookSlot(FramePhase::Controls), clock_.unscaledDeltaTime);

    // 4. Fixed steps.
    RunFixedSteps();

    // 5. Start, update, routines, delayed calls, late update, tweens.
    RunStarts();
    ForEachIn(kUpdates, [](Component& c) { c.Update(); });
    RunRoutines();
    RunInvokes();
    ForEachIn(kLateUpdates, [](Component& c) { c.LateUpdate(); });
    RunHooks(HookSlot(FramePhase::Tweens), clock_.unscaledDeltaTime);

    // 6. Draw.
    RunHooks(HookSlot(FramePhase::Draw), clock_.unscaledDeltaTime);

    // 7. Deferred destroys.
    RunDestroys();
}

void Runtime::RunFrames(int count) {
    for (int i = 0; i < count && !quitRequested_; ++i)
        Frame();
}

void Runtime::RunSeconds(double seconds) {
    const double frames = std::round(seconds / clock_.frameSeconds);
    if (!(frames > 0)) return;
    RunFrames(frames >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                        : static_cast<int>(frames));
}

namespace {
constexpr size_t kPrefetchAhead = 8;
}  // namespace

template <class F>
void Runtime::ForEachIn(ComponentList list, F&& f) {
    // Components added meanwhile wait for the next walk; the list may grow, so by index.
    std::vector<Component*>& items = state_->lists_[list].items;
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        // The components are apart in memory: ask for one a few turns ahead, so its line is
        // on its way while this one runs (a prefetch of null or of a gone one is harmless).
        if (i + kPrefetchAhead < n) __builtin_prefetch(items[i + kPrefetchAhead]);
        Component* c = items[i];
        // Enabled and active in the hierarchy: the enable notice came and no disable since.
        if (!c || !c->started_ || !c->enableNotified_) continue;
        try {
            f(*c);
        } catch (const std::exception& e) {
            Log::Error("Exception in " + c->gameObject().Path() + " (" + c->TypeName() +
                       "): " + e.what());
        } catch (...) {
            Log::Error("Exception in " + c->gameObject().Path() + " (" + c->TypeName() + ")");
        }
    }
}

void Runtime::RunHooks(int slot, double seconds) {
    // Hooks added meanwhile run from the next frame; removed ones stay in place, emptied, so
    // removing one never makes the walk skip the next.
    ++state_->hooksRunning_;
    const size_t n = state_->hooks_.size();
    for (size_t i = 0; i < n; ++i) {
        if (state_->hooks_[i].slot != slot || !state_->hooks_[i].hook) continue;
        const auto hook = state_->hooks_[i].hook;  // a hook may remove itself
        Guard(nullptr, "a frame hook", [&] { hook(seconds); });
    }
    if (--state_->hooksRunning_ == 0)
        std::erase_if(state_->hooks_, [](const State::HookEntry& h) { return !h.hook; });
}

int Runtime::AddHook(FramePhase phase, std::function<void(double)> hook) {
    return AddHookAt(HookSlot(phase), std::move(hook));
}

int Runtime::AddHook(FixedStepStage stage, std::function<void(double)> hook) {
    return AddHookAt(HookSlot(stage), std::move(hook));
}

int Runtime::AddHookAt(int slot, std::function<void(double)> hook) {
    state_->hooks_.push_back({++state_->nextHookId_, slot, std::move(hook)});
    return state_->nextHookId_;
}

void Runtime::RemoveHook(int id) {
    for (State::HookEntry& h : state_->hooks_)
        if (h.id == id) h.hook = nullptr;
    if (state_->hooksRunning_ == 0)
        std::erase_if(state_->hooks_, [](const State::HookEntry& h) { return !h.hook; });
}

void Runtime::Post(std::function<void()> call) {
    state_->posted_.push_back(std::move(call));
}

void Runtime::RunFixedSteps() {
    const double step = clock_.fixedDeltaTime;
    clock_.fixedAccumulator += clock_.deltaTime;
    for (int steps = 0; steps < kMaxFixedSteps && clock_.fixedAccumulator + kClockSlack >= step;
         ++steps) {
        clock_.fixedAccumulator = std::max(0.0, clock_.fixedAccumulator - step);
        RunStarts();
        // Destroys asked for before the step wait for the end of the frame; those asked for
        // during it (by FixedUpdate, a stage hook, a contact callback) take effect after it.
        const size_t componentMark = state_->destroyComponents_.size();
        const size_t objectMark = state_->destroyObjects_.size();
        ForEachIn(kFixedUpdates, [](Component& c) { c.FixedUpdate(); });
        for (FixedStepStage stage :
             {FixedStepStage::Physics, FixedStepStage::AfterPhysics, FixedStepStage::Contacts})
            RunHooks(HookSlot(stage), step);
        RunDestroys(componentMark, objectMark);
    }
    // Drop the whole steps that cannot be caught up (a long frame, a large time scale).
    if (clock_.fixedAccumulator + kClockSlack >= step)
        clock_.fixedAccumulator = std::fmod(clock_.fixedAccumulator, step);
}

void Runtime::RunStarts() {
    // A component enabled by a Start starts in the same pass: it too was enabled before the
    // step or update that follows.
    while (!state_->startQueue_.empty()) {
        const std::vector<Handle<Component>> queue = std::move(state_->startQueue_);
        state_->startQueue_.clear();
        for (const Handle<Component>& h : queue) {
            Component* c = h.Get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || c->destroying_ || !c->isActiveAndEnabled()) continue;
            if (MarkedForDestroy(c->gameObject())) continue;  // destroyed in its creation step
            c->started_ = true;
            Guard(c, "", [c] { c->Start(); });
        }
    }
}

void Runtime::SetApplicationPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    state_->appNotices_.push_back({false, paused});
}

void Runtime::SetApplicationFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    state_->appNotices_.push_back({true, focused});
}

void Runtime::DeliverAppNotice(AppNotice notice) {
    const std::vector<Component*>& live = state_->lists_[kLive].items;
    const size_t n = live.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = live[i];
        if (!c || !c->isActiveAndEnabled()) continue;
        Guard(c, "", [c, notice] {
            if (notice.focus)
                c->OnApplicationFocus(notice.value);
            else
                c->OnApplicationPause(notice.value);
        });
    }
}

}  // namespace hr
