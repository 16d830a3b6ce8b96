/*
 * Decides whether one UI object is drawn before another and, from that, whether a modal screen
 * takes a press. CoveringScreen runs DrawnBefore against the enabled modal screens; DrawnBefore
 * ranks different root canvases by CanvasesInDrawOrder and compares ancestor chains under a shared
 * root. No result is kept between calls, so each answer reflects the hierarchy of that moment.
 */
#include "platform/ui/InputRouting.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Widgets.h"

namespace hr {

namespace {

// The topmost object with a canvas above or at `o`, or null outside every canvas.
const GameObject* RootCanvasObject(const GameObject& o) {
    const GameObject* found = nullptr;
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->GetComponent<Canvas>()) found = p;
    return found;
}

// The chain from the root canvas object down to `o`.
std::vector<const GameObject*> Chain(const GameObject& o, const GameObject& root) {
    std::vector<const GameObject*> chain;
    for (const GameObject* p = &o; p; p = p->parent()) {
        chain.push_back(p);
        if (p == &root) break;
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

bool HoldsOrIs(const GameObject& ancestor, const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p == &ancestor) return true;
    return false;
}

}  // namespace

std::vector<Canvas*> CanvasesInDrawOrder(const Runtime& runtime) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : runtime.FindObjectsOfType<Canvas>())
        if (c->enabled() && RootCanvasObject(c->gameObject()) == &c->gameObject())
            canvases.push_back(c);
    // The sort must be stable: canvases with equal sorting orders keep the order in which they
    // were found.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return canvases;
}

bool DrawnBefore(const GameObject& a, const GameObject& b) {
    const GameObject* ra = RootCanvasObject(a);
    const GameObject* rb = RootCanvasObject(b);
    if (!ra || !rb) return false;
    if (ra != rb) {
        const std::vector<Canvas*> order = CanvasesInDrawOrder(a.runtime());
        auto rank = [&](const GameObject* root) {
            for (size_t i = 0; i < order.size(); ++i)
                if (&order[i]->gameObject() == root) return static_cast<long>(i);
            // A root whose Canvas is disabled is not in the list; -1 then makes DrawnBefore false
            // in both directions.
            return -1L;
        };
        const long ia = rank(ra), ib = rank(rb);
        return ia >= 0 && ib >= 0 && ia < ib;
    }
    // Both chains start at the shared root, so the first difference is between two siblings. For
    // root/panel/a against root/b, the chains part at index 1, and the sibling indices of panel
    // and b decide, not that of a.
    const std::vector<const GameObject*> ca = Chain(a, *ra), cb = Chain(b, *rb);
    size_t i = 0;
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i])
        ++i;
    if (i == ca.size()) return i < cb.size();  // `a` holds `b`: drawn first
    if (i == cb.size()) return false;          // `b` holds `a`
    return ca[i]->SiblingIndex() < cb[i]->SiblingIndex();
}

const GameObject* CoveringScreen(const GameObject& object) {
    for (const ModalScreen* m : object.runtime().FindObjectsOfType<ModalScreen>()) {
        const GameObject& screen = m->gameObject();
        if (!m->enabled() || HoldsOrIs(screen, object)) continue;
        if (DrawnBefore(object, screen)) return &screen;
    }
    return nullptr;
}

}  // namespace hr
