/*
 * Runs every fade through DoFade, which enables the image, sets its starting alpha and leaves the
 * rest to a tween. Awake must have found the image first; without one DoFade returns at once and
 * its onEnd never runs. FadeInOut chains two fades in a routine, with a timed hold between them.
 */
#include "shell/ScreenFader.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/tween/Tween.h"

namespace {
// A fader without a parent counts as its own canvas.
hr::GameObject& CanvasOf(hr::GameObject& fader) {
    return fader.parent() ? *fader.parent() : fader;
}
}  // namespace

void ScreenFader::Awake() {
    if (!Instance) {
        Instance = this;
        if (isPersistant) hr::DontDestroyOnLoad(CanvasOf(gameObject()));
    } else if (Instance.Get() != this) {
        hr::Destroy(CanvasOf(gameObject()));
    }
    // The image starts disabled so that it doesn't cover the screen until a fade asks for it.
    _image = GetComponent<hr::Image>();
    if (_image)
        _image->SetEnabled(false);
    else
        hr::Log::Error("Screen fader " + gameObject().Path() + " has no image");
}

void ScreenFader::DoFade(float from, float to, double duration, std::function<void()> onEnd,
                         bool disableFaderOnEnd) {
    hr::Image* img = _image.Get();
    if (!img) return;
    img->SetEnabled(true);
    img->color.a = from;
    hr::Handle<hr::Image> image = _image;
    hr::Tweens::Fade(*img, to, duration)
        .OnComplete([image, onEnd = std::move(onEnd), disableFaderOnEnd] {
            // Hiding comes before onEnd, so a new fade started from onEnd keeps the image it has
            // just enabled.
            if (disableFaderOnEnd && image) image->SetEnabled(false);
            if (onEnd) onEnd();
        });
}

void ScreenFader::FadeIn(double duration, std::function<void()> onEnd, bool disableFaderOnEnd) {
    DoFade(0, 1, duration, std::move(onEnd), disableFaderOnEnd);
}

void ScreenFader::FadeOut(double duration, std::function<void()> onEnd, bool disableFaderOnEnd) {
    DoFade(1, 0, duration, std::move(onEnd), disableFaderOnEnd);
}

void ScreenFader::FadeInOut(double duration, double inBwDelay, std::function<void()> inBwAction,
                            std::function<void()> onEnd) {
    StartRoutine(FadeInOutRoutine(duration, inBwDelay, std::move(inBwAction), std::move(onEnd)));
}

hr::Routine ScreenFader::FadeInOutRoutine(double duration, double inBwDelay,
                                          std::function<void()> inBwAction,
                                          std::function<void()> onEnd) {
    const double half = duration * 0.5;
    DoFade(0, 1, half, std::move(inBwAction), false);
    // The wait spans the covering half and the hold: duration 2 and delay 0.5 wait 1.5 s, then
    // uncover over 1 s.
    co_await hr::WaitForSecondsRealtime(half + inBwDelay);
    DoFade(1, 0, half, std::move(onEnd), true);
}
