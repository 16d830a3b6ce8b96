/*
 * Keeps the clock for playing sounds. Play and PlayOneShot start a sound, and Update then ages
 * both kinds by unscaled frame time until they end. The listener volume and the one-shot serial
 * counter live in one runtime service, shared by the sources of that runtime.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Runtime.h"
#include "platform/core/Time.h"

namespace hr {

namespace {
struct ListenerState {
    float volume = 1;
    std::uint64_t oneShots = 0;  // serials handed out
};
}  // namespace

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    time_ = 0;
    // Without a clip this also ends whatever was playing, since the flag becomes false.
    playing_ = clip != nullptr;
}

void AudioSource::Stop() {
    playing_ = false;
    time_ = 0;
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> sound, float volumeScale) {
    if (!sound) return;
    // The length is read before `sound` is moved into the list, which would leave the pointer
    // null.
    const double length = sound->length;
    const std::uint64_t serial = ++Runtime::Get().Service<ListenerState>().oneShots;
    oneShots_.push_back({std::move(sound), volumeScale, length, serial});
}

float AudioSource::EffectiveVolume() const {
    return mute ? 0.0f : volume * AudioListener::volume();
}

void AudioSource::Update() {
    const double dt = Time::UnscaledDeltaTime();
    // One-shots are aged before the early returns below, so they run out even when no clip is
    // playing.
    for (OneShotSound& s : oneShots_)
        s.left -= dt;
    std::erase_if(oneShots_, [](const OneShotSound& s) { return s.left <= 0; });
    if (!playing_) return;
    // `clip` is public and may have been cleared during play; stopping here avoids reading a null
    // length.
    if (!clip) {
        Stop();
        return;
    }
    time_ += dt;
    if (time_ < clip->length) return;
    // The overshoot carries into the next round: at 5.5 s in a 2 s clip, the loop resumes at 1.5
    // s. The length test keeps fmod from dividing by zero.
    if (loop)
        time_ = clip->length > 0 ? std::fmod(time_, clip->length) : 0;
    else
        Stop();
}

// Unlike Stop alone, disabling also drops the one-shots.
void AudioSource::OnDisable() {
    Stop();
    oneShots_.clear();
}

float AudioListener::volume() {
    return Runtime::Get().Service<ListenerState>().volume;
}

void AudioListener::SetVolume(float value) {
    Runtime::Get().Service<ListenerState>().volume = std::clamp(value, 0.0f, 1.0f);
}

}  // namespace hr
