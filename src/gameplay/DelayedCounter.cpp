/*
 * Shows a number climbing to its final value from a routine paced in real time. The text, animator
 * and sound are looked up once, on whichever comes first: Start() or a count.
 */
#include "gameplay/DelayedCounter.h"

#include <string>

#include "platform/core/Log.h"

void DelayedCounter::Start() {
    LookUp();
}

void DelayedCounter::LookUp() {
    if (lookedUp_) return;
    lookedUp_ = true;
    textUi = GetComponent<hr::Text>();
    animator = GetComponent<hr::Animator>();
    audioSfx = GetComponent<hr::AudioSource>();
}

void DelayedCounter::StartCounting(int start, int end) {
    LookUp();
    StopRoutine(counting_);
    counting_ = StartRoutine(Count(start, end));
}

hr::Routine DelayedCounter::Count(int start, int end) {
    hr::Log::Info("start " + std::to_string(start) + " end" + std::to_string(end));
    if (audioSfx) {
        audioSfx->loop = true;
        audioSfx->Play();
    }
    // An end of 120 gives step 2, so a count from 1 shows 1, 3 and so on to 119; the line after
    // the loop then writes 120.
    int step = end / 50;
    hr::Log::Info("loopIncrement" + std::to_string(step));
    if (step < 1) step = 1;
    // The wide type keeps the last addition from overflowing when the end is near the int limit.
    for (long long value = start; value <= end; value += step) {
        if (textUi) textUi->text = std::to_string(value);
        if (animator) animator->Play("BLINK");
        co_await hr::WaitForSecondsRealtime(countingDelay);
    }
    if (textUi) textUi->text = std::to_string(end);
    if (audioSfx) audioSfx->Stop();
}
