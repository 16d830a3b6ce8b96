/*
 * Animates one value, an alpha or a uniform scale, through a tween that is made on first play and
 * then reused. Restart and PlayBackwards both call Make when no tween is active, and the tween
 * reports its progress back through Set. OnDestroy kills the tween.
 */
#include "platform/tween/TweenAnimation.h"

#include "platform/ui/Widgets.h"

namespace hr {

void TweenAnimation::Start() {
    if (autoPlay) Restart();
}

void TweenAnimation::OnDestroy() {
    tween_.Kill();
}

float TweenAnimation::Value() const {
    if (animationType == TweenAnimationType::Scale) return gameObject().transform.localScale().x;
    if (const Image* i = GetComponent<Image>()) return i->color.a;
    if (const Text* t = GetComponent<Text>()) return t->color.a;
    return from;
}

void TweenAnimation::Set(float value) {
    if (animationType == TweenAnimationType::Scale) {
        gameObject().transform.SetLocalScale({value, value, value});
        return;
    }
    // An object with both components has both alphas written, while Value reads the image first.
    if (Image* i = GetComponent<Image>()) i->color.a = value;
    if (Text* t = GetComponent<Text>()) t->color.a = value;
}

void TweenAnimation::Make() {
    // The callbacks hold a handle instead of this, so a call arriving after the component is
    // destroyed does nothing.
    Handle<TweenAnimation> self(this);
    // The tween runs 0..1 and the animation maps it onto from..to, so the animation does not
    // depend on what the object shows when it is made.
    tween_ = Tweens::To([] { return 0.0f; },
                        [self](float p) {
                            // From 0.2 to 1, progress 0.5 writes 0.2 + 0.8 * 0.5 = 0.6.
                            if (TweenAnimation* a = self.Get())
                                a->Set(a->from + (a->to - a->from) * p);
                        },
                        1.0f, duration);
    tween_.SetEase(ease)
        .SetDelay(delay)
        .SetUpdate(isIndependentUpdate)
        .SetAutoKill(false)
        .SetTarget(gameObject().lifetime())
        .OnComplete([self] {
            if (TweenAnimation* a = self.Get()) a->onComplete.Invoke();
        })
        .OnRewind([self] {
            if (TweenAnimation* a = self.Get()) a->onRewind.Invoke();
        });
}

void TweenAnimation::Restart() {
    if (!tween_.IsActive()) Make();
    tween_.Restart();
}

void TweenAnimation::PlayBackwards() {
    if (!tween_.IsActive()) {
        // A new tween stands at its start, where there is nothing to play back.
        Make();
        tween_.Goto(tween_.Duration());  // the whole way back from the shown state
    }
    tween_.PlayBackwards();
}

}  // namespace hr
