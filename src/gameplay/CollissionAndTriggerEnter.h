#pragma once
// A general-purpose trigger: raises scene-configured events when an object with the right tag
// enters its volume or collides with it, then stays quiet for three seconds; the exit events
// follow the same tag. It can fire once only (its object removed after a trigger, or itself
// after a collision). The tag is read on the body a touching collider belongs to, so a truck
// counts through any of its parts.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

class CollissionAndTriggerEnter : public hr::Component {
  public:
    /// The tag the touching collider's body (or, without one, its own object) must carry.
    std::string comparingTag = "Player";
    bool isCollisionToBeCalled = false;
    /// Removes this component (its object stays) after the collision callback.
    bool isDestroyAfterCollision = false;
    hr::Event<> CollisionCallBack, CollisionExitBack;
    bool isTriggerToBeCalled = false;
    /// Removes this component's object after the trigger callback.
    bool isDestroyAfterTrigger = false;
    hr::Event<> TriggerCallBack, TriggerExitBack;

  protected:
    void OnTriggerEnter(hr::Collider& other) override;
    void OnTriggerExit(hr::Collider& other) override;
    void OnCollisionEnter(hr::Collision& collision) override;
    void OnCollisionExit(hr::Collision& collision) override;
};
