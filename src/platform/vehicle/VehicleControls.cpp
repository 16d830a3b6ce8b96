/*
 * Gathers what the control sources hold into one player record per frame, and hands trucks a
 * clamped copy of it or of the override. Reaching the record through Of clears it after a scene
 * switch. Sources may come and go while they are being asked, so removal is put off until the walk
 * ends.
 */
#include "platform/vehicle/VehicleControls.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"
#include "platform/core/Runtime.h"

namespace hr {

VehicleControls Combined(const VehicleControls& a, const VehicleControls& b) {
    return {std::max(a.throttle, b.throttle), std::max(a.brake, b.brake),
            std::fabs(a.steer) >= std::fabs(b.steer) ? a.steer : b.steer,
            std::max(a.handbrake, b.handbrake)};
}

VehicleInput::VehicleInput(Runtime& runtime) : runtime_(runtime) {
    hook_ = runtime.AddHook(FramePhase::Controls,
                            [this](double seconds) { Gather(static_cast<float>(seconds)); });
}

VehicleInput::~VehicleInput() {
    runtime_.RemoveHook(hook_);
}

VehicleInput& VehicleInput::Get() {
    return Of(Runtime::Get());
}

VehicleInput& VehicleInput::Of(Runtime& runtime) {
    VehicleInput& input = runtime.Service<VehicleInput>();
    // Compares switch counts, so only the first call after a switch clears the record and later
    // writes survive.
    if (input.scene_ != runtime.SceneSwitches()) {
        input.player = {};
        input.scene_ = runtime.SceneSwitches();
    }
    return input;
}

VehicleControls VehicleInput::Read() const {
    const VehicleControls& c = overridden_ ? override_ : player;
    // A value that is not finite reads as 0, so it can't reach the wheels.
    auto unit = [](float v) { return std::isfinite(v) ? Clamp01(v) : 0.0f; };
    return {unit(c.throttle), unit(c.brake), std::isfinite(c.steer) ? Clamp(c.steer, -1, 1) : 0.0f,
            unit(c.handbrake)};
}

void VehicleInput::Add(ControlSource& source, ControlRank rank, const Component* owner) {
    // Adding a source twice leaves one entry, with the new rank and last in order.
    Remove(source);
    sources_.push_back({&source, rank, owner});
}

void VehicleInput::Remove(ControlSource& source) {
    // During a gather the entry is emptied, so the walk never skips the next one.
    for (Entry& e : sources_)
        if (e.source == &source) e.source = nullptr;
    if (gathering_ == 0) std::erase_if(sources_, [](const Entry& e) { return !e.source; });
}

void VehicleInput::Gather(float seconds) {
    Of(runtime_);  // a scene switched since the last gather starts at rest
    std::optional<VehicleControls> players, pilot;
    ++gathering_;
    const size_t n = sources_.size();  // sources added meanwhile are asked from the next frame
    // Walks by index, because a source may add another while asked and so move the list's storage.
    for (size_t i = 0; i < n; ++i) {
        std::optional<VehicleControls> held;
        ControlSource* source = sources_[i].source;
        if (!source) continue;
        runtime_.Guard(sources_[i].owner, "a control source",
                       [&] { held = source->Held(seconds); });
        // A source that removed itself while answering no longer counts.
        if (!held || !sources_[i].source) continue;
        if (sources_[i].rank == ControlRank::Pilot)
            pilot = held;
        else
            players = players ? Combined(*players, *held) : *held;
    }
    if (--gathering_ == 0) std::erase_if(sources_, [](const Entry& e) { return !e.source; });
    const bool holding = players || pilot;
    // When the last source lets go, held_ is still true from the frame before, so a record at rest
    // is written once.
    if (holding || held_) player = pilot ? *pilot : players.value_or(VehicleControls{});
    held_ = holding;
}

}  // namespace hr
