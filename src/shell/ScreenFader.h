#pragma once
// The screen fader: a full-screen image on its own canvas whose alpha is tweened to cover the
// screen in its colour (fade in) or uncover it (fade out). Screens fade in from it when they
// start. The fader's canvas (its parent) is what survives scene changes or is removed.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Instance.h"
#include "platform/ui/Widgets.h"

class ScreenFader : public hr::Component {
  public:
    /// The one fader, or empty (no fader in the scenes so far): callers test it before use.
    inline static hr::InstanceHandle<ScreenFader> Instance;

    /// Whether the fader's canvas survives scene changes.
    bool isPersistant = true;

    /// Draws the image at alpha `from` and tweens it to `to` over `duration` seconds (game
    /// time, the default ease). When the tween completes: the image is hidden if
    /// `disableFaderOnEnd`, then `onEnd` runs. Fades started meanwhile run side by side.
    void DoFade(float from, float to, double duration, std::function<void()> onEnd,
                bool disableFaderOnEnd);
    /// Covers the screen: DoFade from 0 to 1.
    void FadeIn(double duration, std::function<void()> onEnd, bool disableFaderOnEnd);
    /// Uncovers the screen: DoFade from 1 to 0.
    void FadeOut(double duration, std::function<void()> onEnd, bool disableFaderOnEnd);
    /// Covers the screen in half of `duration` and runs `inBwAction`, holds it covered for
    /// `inBwDelay` seconds, uncovers it in the other half (image hidden) and runs `onEnd`.
    /// The hold is counted in real time.
    void FadeInOut(double duration, double inBwDelay, std::function<void()> inBwAction,
                   std::function<void()> onEnd);

    /// The fader image (null if the object has none).
    hr::Image* image() const { return _image.Get(); }

  protected:
    void Awake() override;

  private:
    hr::Routine FadeInOutRoutine(double duration, double inBwDelay,
                                 std::function<void()> inBwAction, std::function<void()> onEnd);

    hr::Handle<hr::Image> _image;
};
