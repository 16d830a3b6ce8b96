// Delayed calls: Invoke and InvokeRepeating.
#include "platform/core/RuntimeState.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/core/Log.h"

namespace hr {

// Delayed calls live in two places: entries in invokes_, ordered by id, and a heap of timers with
// the earliest due time in front. Adding a call fills both and notes the id with its owner. Once a
// frame RunInvokes pops the timers that are due and looks each entry up by id. Cancelling only
// marks an entry dead and counts it; the sweep at the end of RunDestroys erases it with its timer.
void Runtime::AddInvoke(Component& owner, std::function<void()> action, double delay, double rate) {
    // Only a rate above 0 repeats; a negative one gives a call that runs once.
    if (rate == 0) {
        Log::Error("A repeating call of " + owner.gameObject().Path() + " needs a rate above 0");
        return;
    }
    const double due = clock_.gameTime + std::max(0.0, delay);
    state_->invokes_.push_back(
        {++state_->nextInvokeId_, &owner, Handle<Component>(&owner), std::move(action), due, rate});
    owner.work().invokeIds.push_back(state_->nextInvokeId_);
    state_->invokeTimers_.push_back({due, state_->nextInvokeId_});
    std::push_heap(state_->invokeTimers_.begin(), state_->invokeTimers_.end(), std::greater<>());
}

Runtime::InvokeEntry* Runtime::FindInvoke(std::uint64_t id) {
    // Ids only grow and entries are appended, so the list is sorted by id and a binary search
    // works.
    auto it = std::lower_bound(state_->invokes_.begin(), state_->invokes_.end(), id,
                               [](const InvokeEntry& e, std::uint64_t v) { return e.id < v; });
    return it != state_->invokes_.end() && it->id == id ? &*it : nullptr;
}

void Runtime::CancelInvoke(Component& owner) {
    if (!owner.work_) return;
    const std::vector<std::uint64_t> ids = std::exchange(owner.work_->invokeIds, {});
    for (std::uint64_t id : ids)
        if (InvokeEntry* e = FindInvoke(id); e && !e->dead) {
            e->dead = true;
            ++state_->deadEntries_;
        }
}

void Runtime::RunInvokes() {
    // The calls due now, in the order they were asked for; each runs at most once a frame, and
    // calls asked for meanwhile wait for the next frame.
    std::vector<std::uint64_t>& due = state_->due_;
    due.clear();
    while (!state_->invokeTimers_.empty() &&
           state_->invokeTimers_.front().due <= clock_.gameTime + kClockSlack) {
        due.push_back(state_->invokeTimers_.front().id);
        std::pop_heap(state_->invokeTimers_.begin(), state_->invokeTimers_.end(), std::greater<>());
        state_->invokeTimers_.pop_back();
    }
    // The heap gave them by due time; sorting by id restores the order of asking.
    std::sort(due.begin(), due.end());
    for (size_t i = 0; i < due.size(); ++i) {
        InvokeEntry* e = FindInvoke(due[i]);
        if (!e || e->dead) continue;
        if (!e->ownerHandle) {
            e->dead = true;
            ++state_->deadEntries_;
            continue;
        }
        const auto action = e->action;  // the list may grow while it runs
        Component* owner = e->owner;
        if (e->rate > 0) {
            // Counted from the last due time, not from now, so late frames add no drift: due at
            // 1.0 with rate 0.5 and run at 1.02, it is next due at 1.5.
            e->due += e->rate;
            state_->invokeTimers_.push_back({e->due, e->id});
            std::push_heap(state_->invokeTimers_.begin(), state_->invokeTimers_.end(),
                           std::greater<>());
        } else {
            // Marked before the action runs, so an action that cancels its owner's calls doesn't
            // count this one twice.
            e->dead = true;
            ++state_->deadEntries_;
            std::erase(owner->work().invokeIds, e->id);
        }
        Guard(owner, "", action);
    }
}

}  // namespace hr
