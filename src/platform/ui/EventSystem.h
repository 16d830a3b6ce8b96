#pragma once
// UI focus: the object the player's next confirm or navigation input acts on.
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"

namespace hr {

class Runtime;

class EventSystem {
  public:
    explicit EventSystem(Runtime&) {}
    /// The focus of the current runtime.
    static EventSystem& Get();
    /// The focused object, or null (also once it has been destroyed).
    GameObject* currentSelectedGameObject() const { return selected_.Get(); }
    void SetSelectedGameObject(GameObject* object) { selected_ = object; }

  private:
    Handle<GameObject> selected_;
};

}  // namespace hr
