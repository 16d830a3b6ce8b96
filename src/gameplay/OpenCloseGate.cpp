/*
 * Turns trigger contacts into one of three gate states. Each truck collider that enters or leaves
 * updates `inside_`, and only a change between empty and occupied moves the gate and signals a
 * cue. `Update` then swings `openDegrees_` towards the angle for `state_`, apart from the
 * animators, which get their bools in `SetGateState`.
 */
#include "gameplay/OpenCloseGate.h"

#include <algorithm>

#include "gameplay/SoundSigns.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"

namespace {

bool IsTruck(hr::Collider& other) {
    return other.gameObject().Root().CompareTag("Player");
}

}  // namespace

void OpenCloseGate::Start() {
    look_ = GetComponent<hr::Visual>();
}

void OpenCloseGate::Update() {
    constexpr float kOpenDegrees = 95, kDegreesPerSecond = 110;
    // A frame counts for 0.1 s at most, so a long stall moves the leaves by no more than 11°.
    const float step =
        static_cast<float>(std::clamp(hr::Time::DeltaTime(), 0.0, 0.1)) * kDegreesPerSecond;
    openDegrees_ = hr::MoveTowards(openDegrees_, state_ == 0 ? kOpenDegrees : 0, step);
    if (look_) look_->value = openDegrees_;
}

void OpenCloseGate::LookUpLeaves() {
    hr::GameObject& gate = gameObject();
    c1 = gate.ChildCount() > 0 ? gate.Child(0)->GetComponent<hr::Animator>() : nullptr;
    c2 = gate.ChildCount() > 1 ? gate.Child(1)->GetComponent<hr::Animator>() : nullptr;
}

void OpenCloseGate::SetGateState(int index) {
    // An index without a name changes nothing, `state_` included. A missing leaf doesn't stop the
    // state from changing.
    if (index < 0 || index >= static_cast<int>(animationBools.size())) return;
    for (hr::Animator* leaf : {c1.Get(), c2.Get()}) {
        if (!leaf) continue;
        for (const std::string& name : animationBools)
            leaf->SetBool(name, false);
        leaf->SetBool(animationBools[static_cast<size_t>(index)], true);
    }
    state_ = index;
}

void OpenCloseGate::OnTriggerEnter(hr::Collider& other) {
    if (!IsTruck(other)) return;
    // Handles of destroyed colliders go first; otherwise they would keep the list occupied and the
    // next arrival would not open the gate.
    std::erase_if(inside_, [](const hr::Handle<hr::Collider>& c) { return !c; });
    const bool opening = inside_.empty();
    inside_.emplace_back(&other);
    if (!opening) return;
    LookUpLeaves();
    SetGateState(0);
    if (sound) sound->Play();
    SoundSigns::Signal(SoundSigns::Cue::GateOpening);
}

void OpenCloseGate::OnTriggerExit(hr::Collider& other) {
    if (!IsTruck(other)) return;
    // Closes behind the last part of the rig only (a destroyed collider leaves too).
    const size_t left = std::erase_if(
        inside_, [&](const hr::Handle<hr::Collider>& c) { return !c || c.Get() == &other; });
    // A collider that was not listed, or one that leaves others inside, closes nothing.
    if (left == 0 || !inside_.empty()) return;
    LookUpLeaves();
    SetGateState(1);
    SoundSigns::Signal(SoundSigns::Cue::GateClosing);
    hr::Handle<OpenCloseGate> self(this);
    Invoke(
        [self] {
            // If the truck came back within the second, `inside_` is occupied again and the gate
            // stays open.
            if (self && self->inside_.empty()) self->SetGateState(2);
        },
        1);
}
