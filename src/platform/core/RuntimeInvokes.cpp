// Delayed calls: Invoke and InvokeRepeating.
#include "platform/core/Runtime.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace hr {

void Runtime::AddInvoke(Component& owner, std::function<void()> action, double delay, double rate) {
    if (rate == 0) {
        Log::Error("A repeating call of " + owner.gameObject().Path() + " needs a rate above 0");
        return;
    }
    invokes_.push_back({++nextInvokeId_, &owner, Handle<Component>(&owner), std::move(action),
                        clock_.gameTime + std::max(0.0, delay), rate});
    owner.invokeIds_.push_back(nextInvokeId_);
}

Runtime::InvokeEntry* Runtime::FindInvoke(std::uint64_t id) {
    auto it = std::lower_bound(invokes_.begin(), invokes_.end(), id,
                               [](const InvokeEntry& e, std::uint64_t v) { return e.id < v; });
    return it != invokes_.end() && it->id == id ? &*it : nullptr;
}

void Runtime::CancelInvoke(Component& owner) {
    const std::vector<std::uint64_t> ids = std::move(owner.invokeIds_);
    owner.invokeIds_.clear();
    for (std::uint64_t id : ids)
        if (InvokeEntry* e = FindInvoke(id)) e->dead = true;
}

void Runtime::RunInvokes() {
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].dead) continue;
        if (!invokes_[i].ownerHandle) {
            invokes_[i].dead = true;
            continue;
        }
        if (clock_.gameTime + kEpsilon < invokes_[i].due) continue;
        const auto action = invokes_[i].action;  // the list may grow while it runs
        Component* owner = invokes_[i].owner;
        if (invokes_[i].rate > 0) {
            invokes_[i].due += invokes_[i].rate;
        } else {
            invokes_[i].dead = true;
            std::erase(owner->invokeIds_, invokes_[i].id);
        }
        Guard(owner, "", action);
    }
}

}  // namespace hr
