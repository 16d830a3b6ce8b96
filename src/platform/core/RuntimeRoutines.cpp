// Routines: starting, stopping and resuming the coroutines components own.
#include "platform/core/Runtime.h"

#include <algorithm>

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
    entry->id = ++nextRoutineId_;
    entry->owner = &owner;
    entry->ownerHandle = Handle<Component>(&owner);
    entry->stack.push_back(routine.Release());
    RoutineEntry& ref = *entry;
    routines_.push_back(std::move(entry));
    owner.routineIds_.push_back(ref.id);
    const std::uint64_t id = ref.id;
    Drive(ref);
    return {id};
}

Runtime::RoutineEntry* Runtime::FindRoutine(std::uint64_t id) {
    auto it = std::lower_bound(routines_.begin(), routines_.end(), id,
                               [](const auto& r, std::uint64_t v) { return r->id < v; });
    return it != routines_.end() && (*it)->id == id ? it->get() : nullptr;
}

// Stops a routine: it never resumes, and its frames (with their locals) are freed now unless
// it is the one running, which frees them as soon as it suspends.
void Runtime::KillRoutine(RoutineEntry& entry) {
    if (entry.dead) return;
    entry.dead = true;
    if (Component* owner = entry.ownerHandle.Get()) std::erase(owner->routineIds_, entry.id);
    if (!entry.running) DestroyEntry(entry);
}

void Runtime::StopRoutine(Component& owner, RoutineHandle handle) {
    RoutineEntry* r = FindRoutine(handle.id);
    if (r && r->owner == &owner) KillRoutine(*r);
}

void Runtime::StopAllRoutines(Component& owner) {
    const std::vector<std::uint64_t> ids = std::move(owner.routineIds_);
    owner.routineIds_.clear();
    for (std::uint64_t id : ids)
        if (RoutineEntry* r = FindRoutine(id)) KillRoutine(*r);
}

int Runtime::RoutineCount() const {
    return static_cast<int>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->dead; }));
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
                return clock.gameTime + kEpsilon >= w.time;
            else if constexpr (std::is_same_v<W, detail::WaitRealUntil>)
                return clock.realTime + kEpsilon >= w.time;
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
        return;
    }
}

void Runtime::RunRoutines() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& entry = *routines_[i];
        if (entry.dead) continue;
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
        if (over) Drive(entry);
    }
}

}  // namespace hr
