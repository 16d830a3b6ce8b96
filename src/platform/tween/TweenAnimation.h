#pragma once
// A tween configured in a scene on the object it animates: a fade of the object's image (or
// text) alpha, or a uniform scale, from `from` to `to`. Panels use one as their appear
// animation: Restart plays it from the beginning, PlayBackwards plays it back to the start
// (the disappear animation). The tween is kept after it completes; if it was killed (by
// Tweens::KillAll) the next Restart or PlayBackwards makes it again.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/tween/Tween.h"

namespace hr {

enum class TweenAnimationType { Fade, Scale };

class TweenAnimation : public Component {
  public:
    TweenAnimationType animationType = TweenAnimationType::Fade;
    float from = 0;
    float to = 1;
    double duration = 0.3;
    double delay = 0;
    Ease ease = kDefaultEase;
    /// Plays in real time, so panels animate while the game is paused.
    bool isIndependentUpdate = true;
    /// Plays forward when the object first starts.
    bool autoPlay = false;
    /// Raised when the animation reaches its end playing forward.
    Event<> onComplete;
    /// Raised when the animation reaches its start playing backwards.
    Event<> onRewind;

    /// Plays from the beginning (the `from` value at once), delay included.
    void Restart();
    /// Plays back from where it is towards `from`; a killed animation plays back from its end.
    void PlayBackwards();
    /// The animated value now.
    float Value() const;
    const Tween& tween() const { return tween_; }

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void Make();
    void Set(float value);

    Tween tween_;
};

}  // namespace hr
