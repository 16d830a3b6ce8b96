#pragma once
// Objects of a scene: a name, a tag, an active flag, a parent, ordered children and components.
// A scene owns its root objects; an object owns its children and its components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"

namespace hr {

class Component;
class Scene;
class Runtime;

class GameObject {
  public:
    GameObject(Runtime& runtime, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// True when this object and every ancestor is active.
    bool activeInHierarchy() const;
    /// Activates or deactivates; components of the subtree get their enable or disable notices,
    /// first-time creation steps, and deactivation stops their routines.
    void SetActive(bool active);

    /// Position, rotation and scale (relative to the parent, and in the world).
    Transform transform{*this};

    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    GameObject* Child(int index) const { return children_.at(index).get(); }
    /// Creates an active child at the end of the child list.
    GameObject& CreateChild(std::string name);
    /// Moves this object under `newParent` (null: a root of its scene), at the end of the list.
    /// With `worldPositionStays` the object keeps its world pose (its local values change);
    /// without, it keeps its local values.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    /// The topmost ancestor (this object when it is a root).
    GameObject& Root();
    Scene* scene() const { return scene_; }
    /// Index among the parent's children (or the scene's roots).
    int SiblingIndex() const;
    /// Moves this object to the end of its parent's children (or its scene's roots), keeping
    /// everything else: it is then drawn after its siblings.
    void SetAsLastSibling();

    /// Adds a component. Its creation step runs now when the object is active in the hierarchy
    /// (or when it first becomes active), then its enable notice; Start runs before its first
    /// update, at the earliest next frame.
    template <class T, class... A>
    T& AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *owned;
        SetSteps(ref, StepsOf<T>());
        Attach(std::move(owned));
        return ref;
    }
    /// The first component of type T on this object, or null.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDestroying(*c)) return t;
        return nullptr;
    }
    /// The first T on this object or a descendant, depth first in child order.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& c : children_)
            if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDestroying(*c)) out.push_back(t);
        for (const auto& c : children_)
            c->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// The descendant at `path` (names joined by '/'), or null.
    GameObject* FindByPath(std::string_view path) const;
    /// "Root/Child/Name", for log lines.
    std::string Path() const;

    Lifetime& lifetime() { return lifetime_; }
    Runtime& runtime() const { return runtime_; }
    bool IsMarkedForDestroy() const { return markedForDestroy_; }

  private:
    friend class Runtime;
    friend class Scene;
    friend class Component;
    void Attach(std::unique_ptr<Component> component);
    static bool IsDestroying(const Component& c);
    static void SetSteps(Component& c, std::uint8_t steps);
    // Bit 1 << n for the per-frame steps T overrides: Update (n = 1), FixedUpdate (2) and
    // LateUpdate (3). `&T::Update` names Component's own (reachable: Component befriends
    // GameObject) unless a class between overrides it, whose protected one is out of reach or
    // whose public one has another type: either way the step counts.
    template <class T>
    static constexpr std::uint8_t StepsOf() {
        std::uint8_t steps = 0;
        if constexpr (requires { &T::Update; }) {
            if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>)
                steps |= 1 << 1;
        } else {
            steps |= 1 << 1;
        }
        if constexpr (requires { &T::FixedUpdate; }) {
            if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>)
                steps |= 1 << 2;
        } else {
            steps |= 1 << 2;
        }
        if constexpr (requires { &T::LateUpdate; }) {
            if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>)
                steps |= 1 << 3;
        } else {
            steps |= 1 << 3;
        }
        return steps;
    }
    std::unique_ptr<GameObject> DetachFromOwner();

    Runtime& runtime_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool markedForDestroy_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Lifetime lifetime_;
};

}  // namespace hr
