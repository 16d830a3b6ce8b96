#pragma once
// A component: the unit of behaviour the frame loop calls. Subclasses override the steps
// they need; every call from the runtime is guarded, so an exception is logged, not fatal.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace hr {

class Collider;
struct Collision;

class Component {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    Runtime& runtime() const { return object_->runtime(); }

    /// The component's own enabled flag (for images: whether the image is drawn).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

    /// Runs the routine to its first wait now, then from the frame loop. It stops when this
    /// component is destroyed or its object deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    /// Calls `action` after `delay` seconds of game time.
    void Invoke(std::function<void()> action, double delay);
    /// Calls `action` after `delay` seconds and then every `rate` seconds (game time); a rate
    /// that is not above 0 is refused with an error line.
    void InvokeRepeating(std::function<void()> action, double delay, double rate);
    /// Cancels every delayed call of this component.
    void CancelInvoke();

    template <class T>
    T* GetComponent() const {
        return object_->GetComponent<T>();
    }

    /// The class name, for log lines.
    std::string TypeName() const;
    Lifetime& lifetime() { return lifetime_; }

  protected:
    // The steps, in the order the runtime first calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// `paused` true when the application goes to the background (or an ad covers it).
    virtual void OnApplicationPause(bool /*paused*/) {}
    /// `focused` false when the player turns to another window or minimises this one.
    virtual void OnApplicationFocus(bool /*focused*/) {}
    // Contacts (platform/physics), delivered after the fixed step that found them, to the
    // components of both objects. `other` is the other side's collider; the arguments live
    // for the call only. Removing objects inside these calls is safe: what was removed gets
    // no later call.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(Collision& /*collision*/) {}
    virtual void OnCollisionExit(Collision& /*collision*/) {}

  private:
    friend class GameObject;
    friend class Runtime;
    friend class ContactDispatch;

    // Kept small (flags as bits, the routine and delayed-call ids out of line): the frame's
    // walk reads every updating component, and a smaller one is less memory to read.
    GameObject* object_ = nullptr;
    bool enabled_ : 1 = true;
    bool awakened_ : 1 = false;
    bool enableNotified_ : 1 = false;  // OnEnable delivered and not yet undone by OnDisable
    bool started_ : 1 = false;
    bool startQueued_ : 1 = false;
    bool destroying_ : 1 = false;
    bool destroyQueued_ : 1 = false;  // a deferred destroy of this component is pending
    bool destroyed_ : 1 = false;
    // The per-frame steps this type overrides (Runtime::kUpdates and on), found when it is
    // added; the runtime walks only the components that have a step.
    std::uint8_t steps_ = 0xff;
    int slots_[4] = {-1, -1, -1, -1};  // index in each of the runtime's component lists
    // Ids of this component's running routines and pending delayed calls, so stopping them
    // costs what the component owns, not what the whole runtime runs. Made on first use.
    struct Work {
        std::vector<std::uint64_t> routineIds;
        std::vector<std::uint64_t> invokeIds;
    };
    std::unique_ptr<Work> work_;
    Work& work() {
        if (!work_) work_ = std::make_unique<Work>();
        return *work_;
    }
    Lifetime lifetime_;
};

}  // namespace hr
