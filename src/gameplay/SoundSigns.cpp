/*
 * Callers use the static `Signal` and `Countdown`, which reach the current scene's signs through
 * `Instance` and do nothing when there are none. Both end in `Show`, which puts up the caption and
 * schedules its hiding.
 */
#include "gameplay/SoundSigns.h"

#include "platform/locale/Catalogue.h"

void SoundSigns::Awake() {
    if (Instance && Instance.Get() != this) hr::Destroy(*Instance);
    Instance = this;
}

void SoundSigns::Start() {
    // A cue that came before `Start` has already raised `shown_`, so its caption is not hidden
    // here.
    if (caption && !shown_) caption->gameObject().SetActive(false);
    if (timerWarning && !warned_) timerWarning->SetActive(false);
}

void SoundSigns::Signal(Cue cue) {
    // The captions in the order of the cues.
    static std::string SoundSigns::*const kCaptions[] = {
        &SoundSigns::trailerCoupled, &SoundSigns::gateOpening, &SoundSigns::gateClosing,
        &SoundSigns::timeRunningOut};
    if (Instance) Instance->Show((*Instance).*kCaptions[static_cast<int>(cue)]);
}

void SoundSigns::Countdown(float secondsLeft) {
    if (!Instance || Instance->warned_ || secondsLeft > Instance->lastSeconds) return;
    SoundSigns& s = *Instance;
    s.warned_ = true;
    if (s.timerWarning) s.timerWarning->SetActive(true);
    if (s.timerText) s.timerText->color = hr::Color{1.0f, 0.42f, 0.42f, 1};
    s.Show(s.timeRunningOut);
}

void SoundSigns::Show(const std::string& key) {
    if (!caption || key.empty()) return;
    hr::SetText(*caption, key);
    caption->gameObject().SetActive(true);
    // Each caption remembers its number. With 2.5 s captions shown at 0 s and 1 s, the first hide
    // at 2.5 s finds number 2 and leaves it; the second hides it at 3.5 s.
    const int mine = ++shown_;
    hr::Handle<SoundSigns> self(this);
    Invoke(
        [self, mine] {
            if (self && self->shown_ == mine && self->caption)
                self->caption->gameObject().SetActive(false);
        },
        captionSeconds);
}
