// Routines: starting, stopping and resuming the coroutines components own.
#include "platform/core/RuntimeState.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/core/Log.h"

namespace hr {

RoutineHandle Runtime::StartRoutine(Component& owner, Routine routine) {
    if (!routine.Valid()) return {};
    if (owner.destroying_ || !owner.gameObject().activeInHierarchy()) {
        Log::Error("Routine couldn't be started because " + owner.gameObject().Path() +
                   " is inactive");
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = ++state_->nextRoutineId_;
    entry->owner = &owner;
    entry->ownerHandle = Handle<Component>(&owner);
    entry->stack.push_back(routine.Release());
    RoutineEntry& ref = *entry;
    state_->routines_.push_back(std::move(entry));
    owner.work().routineIds.push_back(ref.id);
    const std::uint64_t id = ref.id;
    Drive(ref);
    return {id};
}

Runtime::RoutineEntry* Runtime::FindRoutine(std::uint64_t id) {
    auto it = std::lower_bound(state_->routines_.begin(), state_->routines_.end(), id,
                               [](const auto& r, std::uint64_t v) { return r->id < v; });
    return it != state_->routines_.end() && (*it)->id == id ? it->get() : nullptr;
}

// Stops a routine: it never resumes, and its frames (with their locals) are freed now unless
// it is the one running, which frees them as soon as it suspends.
void Runtime::KillRoutine(RoutineEntry& entry) {
    if (entry.dead) return;
    entry.dead = true;
    ++state_->deadEntries_;
    if (Component* owner = entry.ownerHandle.Get()) std::erase(owner->work().routineIds, entry.id);
    if (!entry.running) DestroyEntry(entry);
}

void Runtime::StopRoutine(Component& owner, RoutineHandle handle) {
    RoutineEntry* r = FindRoutine(handle.id);
    if (r && r->owner == &owner) KillRoutine(*r);
}

void Runtime::StopAllRoutines(Component& owner) {
    if (!owner.work_) return;
    const std::vector<std::uint64_t> ids = std::exchange(owner.work_->routineIds, {});
    for (std::uint64_t id : ids)
        if (RoutineEntry* r = FindRoutine(id)) KillRoutine(*r);
}

int Runtime::RoutineCount() const {
    return static_cast<int>(std::count_if(state_->routines_.begin(), state_->routines_.end(),
                                          [](const auto& r) { return !r->dead; }));
}

void Runtime::DestroyEntry(RoutineEntry& entry) {
    for (auto it = entry.stack.rbegin(); it != entry.stack.rend(); ++it) {
        if (it->promise().child) it->promise().child.destroy();
        it->destroy();
    }
    entry.stack.clear();
}

bool Runtime::WaitOver(const Routine::promise_type& p, const Clock& clock) {
    if (clock.frameCount <= p.waitFrame) return false;  // a wait lasts at least until next frame
    return std::visit(
        [&](const auto& w) -> bool {
            using W = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<W, detail::WaitGameUntil>)
                return clock.gameTime + kClockSlack >= w.time;
            else if constexpr (std::is_same_v<W, detail::WaitRealUntil>)
                return clock.realTime + kClockSlack >= w.time;
            else if constexpr (std::is_same_v<W, detail::WaitCondition>)
                return w.done();
            else if constexpr (std::is_same_v<W, detail::WaitAsync>)
                return !w.op || w.op->isDone();
            else
                return true;
        },
        p.wait);
}

void Runtime::Drive(RoutineEntry& entry) {
    while (!entry.dead && !entry.stack.empty()) {
        Routine::Handle h = entry.stack.back();
        entry.running = true;
        h.resume();
        entry.running = false;
        auto& p = h.promise();
        if (p.error) {
            const std::exception_ptr error = p.error;
            p.error = nullptr;
            Component* owner = entry.ownerHandle.Get();
            KillRoutine(entry);
            Guard(owner, "a routine", [&] { std::rethrow_exception(error); });
            return;
        }
        if (entry.dead) {  // stopped while it ran
            DestroyEntry(entry);
            return;
        }
        if (h.done()) {
            h.destroy();
            entry.stack.pop_back();
            if (entry.stack.empty()) KillRoutine(entry);
            continue;  // the parent goes on at once
        }
        if (std::holds_alternative<detail::WaitChild>(p.wait)) {
            entry.stack.push_back(std::exchange(p.child, {}));
            continue;  // the nested routine starts at once
        }
        Schedule(entry);
        return;
    }
}

void Runtime::Schedule(RoutineEntry& entry) {
    const auto& wait = entry.stack.back().promise().wait;
    std::vector<State::Timer>* timers = nullptr;
    double due = 0;
    if (const auto* g = std::get_if<detail::WaitGameUntil>(&wait)) {
        timers = &state_->gameTimers_;
        due = g->time;
    } else if (const auto* r = std::get_if<detail::WaitRealUntil>(&wait)) {
        timers = &state_->realTimers_;
        due = r->time;
    }
    if (!timers) {
        state_->polled_.push_back(entry.id);
        return;
    }
    timers->push_back({due, entry.id});
    std::push_heap(timers->begin(), timers->end(), std::greater<>());
}

namespace {
// Moves the ids of the timers due by `now` from the heap to `out`.
template <class Timer>
void PopDue(std::vector<Timer>& timers, double now, std::vector<std::uint64_t>& out) {
    while (!timers.empty() && timers.front().due <= now) {
        out.push_back(timers.front().id);
        std::pop_heap(timers.begin(), timers.end(), std::greater<>());
        timers.pop_back();
    }
}
}  // namespace

void Runtime::RunRoutines() {
    // The routines that may resume, in the order they were started: those whose clock wait is
    // due, and every one waiting on something else. Each is checked at its turn, so a routine
    // resumed earlier in the walk can end the wait of a later one. Routines started meanwhile
    // wait for the next frame.
    std::vector<std::uint64_t>& due = state_->due_;
    due.clear();
    PopDue(state_->gameTimers_, clock_.gameTime + kClockSlack, due);
    PopDue(state_->realTimers_, clock_.realTime + kClockSlack, due);
    due.insert(due.end(), state_->polled_.begin(), state_->polled_.end());
    state_->polled_.clear();
    std::sort(due.begin(), due.end());
    for (size_t i = 0; i < due.size(); ++i) {
        RoutineEntry* found = FindRoutine(due[i]);
        if (!found || found->dead) continue;
        RoutineEntry& entry = *found;
        if (!entry.ownerHandle) {
            KillRoutine(entry);
            continue;
        }
        bool over = false;
        try {
            over = WaitOver(entry.stack.back().promise(), clock_);
        } catch (...) {
            // A condition that throws ends its routine: one error line, not one a frame.
            const std::exception_ptr error = std::current_exception();
            Component* owner = entry.owner;
            KillRoutine(entry);
            Guard(owner, "a routine", [&] { std::rethrow_exception(error); });
            continue;
        }
        if (over)
            Drive(entry);
        else
            Schedule(entry);  // waits on, at least until the next frame
    }
}

void Runtime::SweepRoutinesAndInvokes() {
    if (state_->deadEntries_ == 0) return;
    state_->deadEntries_ = 0;
    // Frames are freed first: a local's destructor may start or stop routines.
    for (size_t i = 0; i < state_->routines_.size(); ++i)
        if (state_->routines_[i]->dead) DestroyEntry(*state_->routines_[i]);
    std::erase_if(state_->routines_,
                  [](const std::unique_ptr<RoutineEntry>& r) { return r->dead; });
    std::erase_if(state_->invokes_, [](const InvokeEntry& e) { return e.dead; });
    auto gone = [this](std::uint64_t id) { return !FindRoutine(id); };
    for (std::vector<State::Timer>* timers : {&state_->gameTimers_, &state_->realTimers_}) {
        std::erase_if(*timers, [&](const State::Timer& t) { return gone(t.id); });
        std::make_heap(timers->begin(), timers->end(), std::greater<>());
    }
    std::erase_if(state_->polled_, gone);
    std::erase_if(state_->invokeTimers_,
                  [this](const State::Timer& t) { return !FindInvoke(t.id); });
    std::make_heap(state_->invokeTimers_.begin(), state_->invokeTimers_.end(), std::greater<>());
}

}  // namespace hr
