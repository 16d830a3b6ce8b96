#pragma once
// Walks of an object's subtree, shared by the files of the runtime.
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"

namespace hr::walk {

// Pre-order walk of a subtree in child order; with `activeOnly`, only its active part, taking
// `root` itself as active.
template <class F>
void Walk(GameObject& root, bool activeOnly, F&& f) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        f(*o);
        const auto& kids = o->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (!activeOnly || (*it)->activeSelf()) stack.push_back(it->get());
    }
}

template <class F>
void WalkActive(GameObject& root, F&& f) {
    Walk(root, true, std::forward<F>(f));
}

template <class F>
void WalkAll(GameObject& root, F&& f) {
    Walk(root, false, std::forward<F>(f));
}

// True when the object or an ancestor waits for its deferred destroy.
inline bool MarkedForDestroy(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o->IsMarkedForDestroy()) return true;
    return false;
}

}  // namespace hr::walk
