#pragma once
// The finish zone: the truck arriving here stops taking the player's controls, rolls to rest
// and wins the level (the complete screen follows two seconds later). On a level that hauls a
// trailer the rig wins only with the trailer coupled and in the zone; a truck arriving without
// it is reminded of the objective and plays on.
#include <string>

#include "gameplay/AttachTrailor.h"
#include "platform/audio/Audio.h"
#include "platform/core/Component.h"

class LevelComplete : public hr::Component {
  public:
    hr::Handle<hr::GameObject> particle;  ///< shown on arrival
    hr::Handle<hr::AudioSource> win;      ///< played on arrival
    /// The level's trailer coupling; empty on a level without a trailer to haul.
    hr::Handle<AttachTrailor> trailer;
    /// The toast shown to a truck that arrives without its trailer.
    std::string reminder = "toast.coupleTrailerFirst";  ///< a catalogue key

  protected:
    void OnTriggerEnter(hr::Collider& other) override;

  private:
    // Whether `other`, a part of the truck, brings the level's objective with it.
    bool Completes(hr::Collider& other) const;
    void Remind();

    double remindedAt_ = -1e9;  // game time of the last reminder
};
