/*
 * Cycles through the sprites with a routine that waits, cross-fades two images and swaps their
 * roles.
 */
#include "shell/BackgroundChanger.h"

#include <utility>

#include "platform/tween/Tween.h"

void BackgroundChanger::OnEnable() {
    // Ensures at least one sprite, which the modulo in Slideshow relies on.
    if (bgSprites.empty() || !currentImage || !nextImage) return;
    currentIndex = 0;
    currentImage->sprite = bgSprites[0];
    currentImage->color = hr::Color::White();
    nextImage->color = {1, 1, 1, 0};
    StartRoutine(Slideshow());
}

void BackgroundChanger::OnDisable() {
    StopAllRoutines();
    hr::Tweens::KillAll();
}

hr::Routine BackgroundChanger::Slideshow() {
    while (true) {
        co_await hr::WaitForSecondsRealtime(changeDelay);
        if (!currentImage || !nextImage) co_return;
        // Wraps around: with 3 sprites, index 2 is followed by (2 + 1) % 3 = 0.
        const int next = (currentIndex + 1) % static_cast<int>(bgSprites.size());
        nextImage->sprite = bgSprites[next];
        nextImage->color.a = 0;
        hr::Sequence fade = hr::Tweens::NewSequence();
        fade.Append(hr::Tweens::Fade(*currentImage, 0, fadeDuration))
            .Join(hr::Tweens::Fade(*nextImage, 1, fadeDuration));
        // Keeps the fade on real time like the wait above, so a paused game does not hold it up.
        fade.SetUpdate(true);
        const auto faded = [fade] { return !fade.IsActive(); };  // named: see Routine.h
        co_await hr::WaitUntil(faded);
        // The image just faded in becomes the current one, and the transparent one is free to take
        // the next sprite.
        std::swap(currentImage, nextImage);
        currentIndex = next;
    }
}
