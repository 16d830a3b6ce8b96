#pragma once
// A knock-over prop: it hangs still until the truck hits it, then falls and can be pushed,
// with a sound, and is removed five seconds later.
#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/physics/Rigidbody.h"

class OnCollision : public hr::Component {
  public:
    hr::Handle<hr::AudioSource> collision;

  protected:
    void Start() override;
    void OnCollisionEnter(hr::Collision& hit) override;

  private:
    hr::Handle<hr::Rigidbody> rb;
};
