#include "gameplay/SoundSigns.h"

#include "platform/locale/Catalogue.h"

void SoundSigns::Awake() {
    if (Instance && Instance.Get() != this) hr::Destroy(*Instance);
    Instance = this;
}

void SoundSigns::Start() {
    if (caption && !shown_) caption->gameObject().SetActive(false);
    if (timerWarning && !warned_) timerWarning->SetActive(false);
}

void SoundSigns::Signal(Cue cue) {
    if (!Instance) return;
    SoundSigns& s = *Instance;
    switch (cue) {
        case Cue::TrailerCoupled:
            s.Show(s.trailerCoupled);
            break;
        case Cue::GateOpening:
            s.Show(s.gateOpening);
            break;
        case Cue::GateClosing:
            s.Show(s.gateClosing);
            break;
        case Cue::TimeRunningOut:
            s.Show(s.timeRunningOut);
            break;
    }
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
    const int mine = ++shown_;
    hr::Handle<SoundSigns> self(this);
    Invoke(
        [self, mine] {
            if (self && self->shown_ == mine && self->caption)
                self->caption->gameObject().SetActive(false);
        },
        captionSeconds);
}
