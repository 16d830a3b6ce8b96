#pragma once
// The finish zone: the truck arriving here stops taking the player's controls, rolls to rest
// and wins the level (the complete screen follows two seconds later).
#include "platform/audio/Audio.h"
#include "platform/core/Component.h"

class LevelComplete : public hr::Component {
  public:
    hr::Handle<hr::GameObject> particle;  ///< shown on arrival
    hr::Handle<hr::AudioSource> win;      ///< played on arrival

  protected:
    void OnTriggerEnter(hr::Collider& other) override;
};
