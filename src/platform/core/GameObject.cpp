/*
 * Maintains the tree of game objects. An object is owned by its parent's child list or, as a root,
 * by its scene's list, and points back up with plain pointers. Changes to the active flag or the
 * parent reach the runtime only when they alter whether the object is active in the hierarchy.
 * Moving an object passes its ownership from one list to another, while its address stays the
 * same.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"

namespace hr {

GameObject::GameObject(Runtime& runtime, std::string name)
    : runtime_(runtime), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then components; lifetimes end before the memory goes.
    lifetime_.End();
    children_.clear();
    components_.clear();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Under an inactive parent only the flag changes, since the object is inactive in the
    // hierarchy before and after. The flag is set before the runtime is called, so code run from
    // there sees the new state.
    const bool parentActive = !parent_ || parent_->activeInHierarchy();
    activeSelf_ = active;
    if (!active && parentActive) runtime_.DeactivateTree(*this);
    if (active && parentActive) runtime_.ActivateTree(*this);
}

GameObject& GameObject::CreateChild(std::string name) {
    auto child = std::make_unique<GameObject>(runtime_, std::move(name));
    child->parent_ = this;
    child->scene_ = scene_;
    GameObject& ref = *child;
    children_.push_back(std::move(child));
    return ref;
}

// Hands ownership to the caller, and dropping the result destroys the object. parent_ still names
// the old parent afterwards. The object must be in its owner's list, because the search result is
// used unchecked.
std::unique_ptr<GameObject> GameObject::DetachFromOwner() {
    // From the back: scenes and parents are torn down last child first.
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it =
        std::find_if(list.rbegin(), list.rend(), [&](const auto& p) { return p.get() == this; });
    std::unique_ptr<GameObject> owned = std::move(*it);
    // A reverse iterator's base() lies one element further on, so the next one's base() is the
    // element itself: for B in A, B, C it points at B.
    list.erase(std::next(it).base());
    return owned;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (GameObject* a = newParent; a; a = a->parent_)
        if (a == this) return;  // would make a cycle
    // World placement and active state are read while the old parent still applies; after the move
    // they could not be recovered.
    const Vec3 worldPosition = transform.position();
    const Quat worldRotation = transform.rotation();
    const bool wasActive = activeInHierarchy();
    std::unique_ptr<GameObject> owned = DetachFromOwner();
    parent_ = newParent;
    // An object moved out to the root stays in its present scene; under a new parent it joins that
    // parent's scene.
    Scene* target = newParent ? newParent->scene_ : scene_;
    // The whole subtree changes scene, walked with an explicit stack rather than recursion.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->scene_ = target;
        for (auto& c : o->children_)
            stack.push_back(c.get());
    }
    if (newParent)
        newParent->children_.push_back(std::move(owned));
    else
        target->roots_.push_back(std::move(owned));
    ++runtime_.hierarchyVersion_;
    transform.MarkDirty();
    // Only position and rotation are restored, so the world scale may change under a scaled
    // parent.
    if (worldPositionStays) transform.SetPositionAndRotation(worldPosition, worldRotation);
    // The runtime is told last, when the lists, scene pointers and transform are settled. A move
    // between two active parents triggers neither call.
    const bool nowActive = activeInHierarchy();
    if (wasActive && !nowActive) {
        runtime_.DeactivateTree(*this);
    } else if (!wasActive && nowActive) {
        runtime_.ActivateTree(*this);
    }
}

GameObject& GameObject::Root() {
    GameObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return *o;
}

// Searches the list on each call, so the cost grows with the number of siblings.
int GameObject::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::SetAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    const auto it =
        std::find_if(list.begin(), list.end(),
                     [this](const std::unique_ptr<GameObject>& o) { return o.get() == this; });
    // Rotating keeps the order of the others: moving B in A, B, C, D gives A, C, D, B.
    if (it != list.end()) std::rotate(it, it + 1, list.end());
}

// The component gets its object and its owner before the runtime hears of it, so gameObject()
// already works there.
void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    components_.push_back(std::move(component));
    runtime_.OnComponentAttached(c);
}

void GameObject::SetSteps(Component& c, std::uint8_t steps) {
    c.steps_ = steps;
}

bool GameObject::IsDestroying(const Component& c) {
    return c.destroying_;
}

// The path is relative and leaves out this object's own name; an empty path gives the object
// itself. Among children of the same name only the first is followed, with no return to a later
// one if the rest of the path fails.
GameObject* GameObject::FindByPath(std::string_view path) const {
    const GameObject* node = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& c : node->children_)
            if (c->name_ == name) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        node = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(node);
}

// Starts with the root's name, the form Scene::FindByPath takes: a Wheel under Body under Truck
// gives "Truck/Body/Wheel".
std::string GameObject::Path() const {
    std::string path = name_;
    for (const GameObject* o = parent_; o; o = o->parent_)
        path = o->name_ + "/" + path;
    return path;
}

GameObject& Scene::CreateObject(std::string name) {
    auto object = std::make_unique<GameObject>(runtime_, std::move(name));
    object->scene_ = this;
    GameObject& ref = *object;
    roots_.push_back(std::move(object));
    return ref;
}

// Goes on to later roots of the same name when one lacks the rest: with two roots named UI,
// "UI/Menu" is found even if only the second has a Menu. An empty path matches only a root with an
// empty name.
GameObject* Scene::FindByPath(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& r : roots_)
        if (r->name() == first)
            if (GameObject* found = r->FindByPath(
                    slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1)))
                return found;
    return nullptr;
}

}  // namespace hr
