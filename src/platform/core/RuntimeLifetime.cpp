// Component lifetime: creation steps, enable and disable notices, destroys.
#include "platform/core/RuntimeState.h"

#include <algorithm>
#include "platform/core/Walk.h"

namespace hr {

using walk::MarkedForDestroy;
using walk::WalkActive;
using walk::WalkAll;

// Takes components through their awake, enable, disable and destroy notices and keeps them in the
// lists that the frame walks. A component is awakened when attached to an active object, or later
// when ActivateTree reaches it, and its first enable queues its start. Destroy only queues;
// RunDestroys does the work once the walks are over, while DestroyImmediate does it on the spot.
// Until then a removed component leaves a null in its lists, so indexes held by a walk stay right.
void Runtime::OnComponentAttached(Component& c) {
    if (Building(c.gameObject()) || !c.gameObject().activeInHierarchy()) return;
    c.awakened_ = true;
    Enlist(c);
    Guard(&c, "", [&c] { c.Awake(); });
    if (c.enabled_ && !c.destroying_ && c.gameObject().activeInHierarchy()) NotifyEnable(c);
}

void Runtime::Enlist(Component& c) {
    for (int list = 0; list < kListCount; ++list) {
        // The live list takes every component; another list needs its bit in steps_, so list 2
        // needs the bit of value 4.
        if (list != kLive && !(c.steps_ & (1 << list))) continue;
        c.slots_[list] = static_cast<int>(state_->lists_[list].items.size());
        state_->lists_[list].items.push_back(&c);
    }
}

void Runtime::Delist(Component& c) {
    for (int list = 0; list < kListCount; ++list) {
        if (c.slots_[list] < 0) continue;
        state_->lists_[list].items[c.slots_[list]] = nullptr;
        state_->lists_[list].holes = true;
        c.slots_[list] = -1;
    }
}

void Runtime::CompactLists() {
    for (int list = 0; list < kListCount; ++list) {
        State::Components& l = state_->lists_[list];
        if (!l.holes) continue;
        std::erase(l.items, nullptr);
        // Erasing moved the later items down, so each slot is written again: in [A, null, B], B
        // goes from slot 2 to slot 1. Delist relies on these numbers.
        for (size_t i = 0; i < l.items.size(); ++i)
            l.items[i]->slots_[list] = static_cast<int>(i);
        l.holes = false;
    }
}

void Runtime::NotifyEnable(Component& c) {
    if (c.enableNotified_) return;
    // Set before the notice, so a nested enable returns at once and a disable from inside OnEnable
    // is still delivered.
    c.enableNotified_ = true;
    Guard(&c, "", [&c] { c.OnEnable(); });
    // Start comes once in a component's life, so enabling again later queues nothing. RunStarts
    // clears startQueued_, which lets a component that was disabled at its turn be queued by its
    // next enable.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        state_->startQueue_.emplace_back(&c);
    }
}

void Runtime::NotifyDisable(Component& c) {
    if (!c.enableNotified_) return;
    c.enableNotified_ = false;
    Guard(&c, "", [&c] { c.OnDisable(); });
}

void Runtime::ActivateTree(GameObject& root) {
    if (Building(root)) return;
    std::vector<GameObject*> objects;
    WalkActive(root, [&](GameObject& o) { objects.push_back(&o); });
    for (GameObject* o : objects) {
        Handle<GameObject> alive(o);
        // Components added by an earlier component's creation step are handled when added.
        const size_t count = o->components_.size();
        for (size_t i = 0; i < count && alive; ++i) {
            // An earlier creation step may have deactivated this object (or an ancestor).
            if (!o->activeInHierarchy()) break;
            Component& c = *o->components_[i];
            if (c.destroying_) continue;
            if (!c.awakened_) {
                c.awakened_ = true;
                Enlist(c);
                Guard(&c, "", [&c] { c.Awake(); });
            }
            // The handle is tested first because Awake may have destroyed the object, and this
            // component with it. The other states are read again because Awake may have changed
            // them.
            if (alive && c.enabled_ && !c.destroying_ && o->activeInHierarchy()) NotifyEnable(c);
        }
    }
}

void Runtime::DeactivateTree(GameObject& root) {
    std::vector<GameObject*> objects;
    WalkActive(root, [&](GameObject& o) { objects.push_back(&o); });
    for (GameObject* o : objects)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            NotifyDisable(c);
            // Routines end for good when their object is deactivated, but delayed calls are kept
            // and still run while it is inactive.
            StopAllRoutines(c);
        }
}

void Runtime::Destroy(GameObject& object) {
    if (object.markedForDestroy_) return;
    // The object lives on until RunDestroys; meanwhile the mark makes a second request do nothing
    // and keeps RunStarts from starting its components.
    object.markedForDestroy_ = true;
    state_->destroyObjects_.emplace_back(&object);
}

void Runtime::Destroy(Component& component) {
    if (component.destroying_ || component.destroyQueued_) return;
    component.destroyQueued_ = true;
    state_->destroyComponents_.emplace_back(&component);
}

bool Runtime::DestroyPending(const Component& component) const {
    return component.destroying_ || component.destroyQueued_ ||
           DestroyPending(component.gameObject());
}

bool Runtime::DestroyPending(const GameObject& object) const {
    return MarkedForDestroy(object);
}

void Runtime::DestroyImmediate(GameObject& object) {
    DestroyObjectNow(object);
}

void Runtime::DestroyComponentNow(Component& c) {
    // A notice below may destroy the whole object at once and come back here for the same
    // component; the flag ends that second visit.
    if (c.destroyed_) return;
    c.destroyed_ = true;
    // Set before any notice, so StartRoutine refuses new routines from OnDisable and OnDestroy.
    c.destroying_ = true;
    // The runtime lets go of it first: its notices may take its whole object at once.
    StopAllRoutines(c);
    CancelInvoke(c);
    Delist(c);
    const Handle<Component> self(&c);
    NotifyDisable(c);
    // A component that was never awakened gets no OnDestroy. The handle is tested because
    // OnDisable may already have taken the object away.
    if (self && c.awakened_) Guard(&c, "", [&c] { c.OnDestroy(); });
    if (self) c.lifetime_.End();
}

void Runtime::DestroyObjectNow(GameObject& object) {
    std::vector<GameObject*> subtree;
    WalkAll(object, [&](GameObject& o) { subtree.push_back(&o); });
    // Disable notices for the active part, then destroy notices for every component.
    if (object.activeInHierarchy()) {
        std::vector<GameObject*> activeObjects;
        WalkActive(object, [&](GameObject& o) { activeObjects.push_back(&o); });
        for (GameObject* o : activeObjects)
            for (size_t i = 0; i < o->components_.size(); ++i)
                NotifyDisable(*o->components_[i]);
    }
    for (GameObject* o : subtree) {
        o->markedForDestroy_ = true;
        for (size_t i = 0; i < o->components_.size(); ++i)
            DestroyComponentNow(*o->components_[i]);
    }
    // Ended only after all the notices, in a pass of its own.
    for (GameObject* o : subtree)
        o->lifetime_.End();
    // Ownership is taken from the parent or scene first, then the reset frees the object. SwitchTo
    // counts on this: its loop ends because each destroyed root leaves the list.
    std::unique_ptr<GameObject> owned = object.DetachFromOwner();
    owned.reset();
}

void Runtime::RunDestroys(size_t fromComponent, size_t fromObject) {
    // Destroy notices may ask for more destroys, so this repeats until nothing is left above the
    // two marks.
    while (state_->destroyComponents_.size() > fromComponent ||
           state_->destroyObjects_.size() > fromObject) {
        const std::vector<Handle<Component>> components(
            state_->destroyComponents_.begin() + static_cast<std::ptrdiff_t>(fromComponent),
            state_->destroyComponents_.end());
        // Cut before the notices run, so new requests land above the mark for the next round. With
        // 3 requests from before a fixed step and 2 from during it, the mark is 3: the last 2 are
        // handled and the first 3 wait for the end of the frame.
        state_->destroyComponents_.resize(fromComponent);
        for (const auto& h : components) {
            Component* c = h.Get();
            if (!c) continue;
            const Handle<GameObject> owner(&c->gameObject());
            DestroyComponentNow(*c);
            if (!owner) continue;  // its OnDestroy destroyed the whole object at once
            std::erase_if(owner->components_, [c](const auto& p) { return p.get() == c; });
        }
        const std::vector<Handle<GameObject>> objects(
            state_->destroyObjects_.begin() + static_cast<std::ptrdiff_t>(fromObject),
            state_->destroyObjects_.end());
        state_->destroyObjects_.resize(fromObject);
        for (const auto& h : objects)
            if (GameObject* o = h.Get()) DestroyObjectNow(*o);
    }
    // Slots may move only now: the frame calls RunDestroys after its walks over these lists, never
    // inside one.
    CompactLists();
    SweepRoutinesAndInvokes();
}

}  // namespace hr
