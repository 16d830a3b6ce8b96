// Delayed calls: Invoke and InvokeRepeating.
#include "platform/core/Runtime.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/core/Log.h"

namespace hr {

// A rate above 0 repeats the call. A negative rate makes it a single call, since RunInvokes
// retires an entry without a positive rate when it runs it. A negative delay counts as 0.
void Runtime::AddInvoke(Component& owner, std::function<void()> action, double delay, double rate) {
    if (rate == 0) {
        Log::Error("A repeating call of " + owner.gameObject().Path() + " needs a rate above 0");
        return;
    }
    const double due = clock_.gameTime + std::max(0.0, delay);
    invokes_.push_back(
        {++nextInvokeId_, &owner, Handle<Component>(&owner), std::move(action), due, rate});
    owner.work().invokeIds.push_back(nextInvokeId_);
    invokeTimers_.push_back({due, nextInvokeId_});
    std::push_heap(invokeTimers_.begin(), invokeTimers_.end(), std::greater<>());
}

// A binary search: ids only grow and new entries go to the back, so `invokes_` must stay sorted by
// id. Dead entries are still found until they are swept.
Runtime::InvokeEntry* Runtime::FindInvoke(std::uint64_t id) {
    auto it = std::lower_bound(invokes_.begin(), invokes_.end(), id,
                               [](const InvokeEntry& e, std::uint64_t v) { return e.id < v; });
    return it != invokes_.end() && it->id == id ? &*it : nullptr;
}

// Only marks the entries dead; their timers stay in the heap, and RunInvokes skips them when they
// come due.
void Runtime::CancelInvoke(Component& owner) {
    if (!owner.work_) return;
    const std::vector<std::uint64_t> ids = std::exchange(owner.work_->invokeIds, {});
    for (std::uint64_t id : ids)
        if (InvokeEntry* e = FindInvoke(id); e && !e->dead) {
            e->dead = true;
            ++deadEntries_;
        }
}

void Runtime::RunInvokes() {
    // The calls due now, in the order they were asked for; each runs at most once a frame, and
    // calls asked for meanwhile wait for the next frame.
    std::vector<std::uint64_t>& due = due_;
    due.clear();
    while (!invokeTimers_.empty() && invokeTimers_.front().due <= clock_.gameTime + kEpsilon) {
        due.push_back(invokeTimers_.front().id);
        std::pop_heap(invokeTimers_.begin(), invokeTimers_.end(), std::greater<>());
        invokeTimers_.pop_back();
    }
    // The heap yields ids by due time. If id 7 is due at 1.0 and id 3 at 1.01, and one frame
    // reaches both, the sort puts 3 first.
    std::sort(due.begin(), due.end());
    for (size_t i = 0; i < due.size(); ++i) {
        InvokeEntry* e = FindInvoke(due[i]);
        if (!e || e->dead) continue;
        if (!e->ownerHandle) {
            e->dead = true;
            ++deadEntries_;
            continue;
        }
        const auto action = e->action;  // the list may grow while it runs
        Component* owner = e->owner;
        // Rescheduled before the action runs, so the action can cancel its own repetition. The
        // next time counts from the planned one: due at 2.0 with rate 0.5 but run at 2.3, it is
        // next due at 2.5.
        if (e->rate > 0) {
            e->due += e->rate;
            invokeTimers_.push_back({e->due, e->id});
            std::push_heap(invokeTimers_.begin(), invokeTimers_.end(), std::greater<>());
        } else {
            e->dead = true;
            ++deadEntries_;
            std::erase(owner->work().invokeIds, e->id);
        }
        Guard(owner, "", action);
    }
}

}  // namespace hr
