#pragma once
// The coin count of the level-complete screen: shows the values from a start to an end in
// steps, one every `countingDelay` seconds of real time (it runs while the game stands still),
// blinking and with a looping sound while it counts.
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"

class DelayedCounter : public hr::Component {
  public:
    /// Real seconds between two shown values.
    float countingDelay = 0.1f;

    /// Counts from `start` to `end` (a count still running stops first). The step is end / 50,
    /// at least 1; the last value shown is always `end`.
    void StartCounting(int start, int end);

  protected:
    void Start() override;

  private:
    void LookUp();
    hr::Routine Count(int start, int end);

    bool lookedUp_ = false;
    hr::Handle<hr::Text> textUi;
    hr::Handle<hr::Animator> animator;     ///< optional
    hr::Handle<hr::AudioSource> audioSfx;  ///< optional
    hr::RoutineHandle counting_{};
};
