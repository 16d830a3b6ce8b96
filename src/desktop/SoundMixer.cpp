/*
 * Mixes synthesized voices into an SDL audio device. Sync, meant for once a frame, matches the
 * voice list to the audio sources: it starts voices, refreshes their volume and pitch and removes
 * finished ones. SDL calls Fill on its own thread, which pulls samples from each voice's Synth and
 * adds them up. Both threads share the voice list, so the methods here hold the device lock while
 * they use it on an open device. Before Open succeeds and after Close the device is 0, and the
 * other calls do nothing or return zeros.
 */
#include "desktop/SoundMixer.h"

#include <SDL.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "desktop/Synth.h"
#include "platform/audio/Audio.h"
#include "platform/core/Handle.h"
#include "platform/core/Runtime.h"

namespace hr::desktop {

namespace {

constexpr int kRate = 48000;

// One sound being played. Source and serial together identify it between calls of Sync.
struct Voice {
    Handle<AudioSource> source;
    std::uint64_t serial = 0;  // 0: the source's clip; otherwise the one-shot's serial
    std::string clip;
    double length = 0;
    bool loop = false;
    float volume = 0;
    float pitch = 1;
    // Cleared at the start of Sync and set again for voices still wanted; a clip voice left unset
    // is erased.
    bool seen = false;
    Synth synth;
};

// Equal names give equal seeds within one run; std::hash promises nothing across runs.
std::uint32_t Seed(const std::string& name) {
    return static_cast<std::uint32_t>(std::hash<std::string>{}(name));
}

}  // namespace

struct SoundMixer::Impl {
    SDL_AudioDeviceID device = 0;
    std::uint64_t ownSounds = 0;  // serials of the window's own sounds count down from the top
    std::vector<Voice> voices;    // shared with the device thread: touched under its lock

    static void Fill(void* self, Uint8* stream, int bytes) {
        auto& impl = *static_cast<Impl*>(self);
        auto* out = reinterpret_cast<float*>(stream);
        // A frame is two floats, left and right, so 8192 bytes hold 1024 frames.
        const int frames = bytes / static_cast<int>(2 * sizeof(float));
        std::fill(out, out + 2 * frames, 0.0f);
        for (Voice& v : impl.voices) {
            for (int i = 0; i < frames; ++i) {
                // Checked for each sample, so a one-shot can end in the middle of a buffer. The
                // voice stays in the list until Sync erases it.
                if (!v.loop && v.synth.time() >= v.length) break;
                const float s = v.synth.Next(v.pitch) * v.volume;
                out[2 * i] += s;
                out[2 * i + 1] += s;
            }
        }
        // Voices simply add up, so two at 0.7 would reach 1.4; the clamp brings that to 1.
        for (int i = 0; i < 2 * frames; ++i)
            out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
};

SoundMixer::SoundMixer() : impl_(std::make_unique<Impl>()) {}

SoundMixer::~SoundMixer() {
    Close();
}

bool SoundMixer::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Impl::Fill;
    want.userdata = impl_.get();
    // With no changes allowed (the last 0), SDL converts for the hardware itself, and Fill can
    // count on stereo floats at kRate.
    impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (impl_->device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused; this starts the callbacks.
    SDL_PauseAudioDevice(impl_->device, 0);
    return true;
}

void SoundMixer::Close() {
    if (impl_->device == 0) return;
    // Once this returns the callback no longer runs, so the voices can be cleared without the
    // lock.
    SDL_CloseAudioDevice(impl_->device);
    impl_->device = 0;
    impl_->voices.clear();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SoundMixer::Sync(Runtime& runtime) {
    if (impl_->device == 0) return;
    const std::vector<AudioSource*> sources = runtime.FindObjectsOfType<AudioSource>();
    SDL_LockAudioDevice(impl_->device);
    std::vector<Voice>& voices = impl_->voices;
    for (Voice& v : voices)
        v.seen = false;
    auto find = [&](const AudioSource* s, std::uint64_t serial) -> Voice* {
        for (Voice& v : voices)
            if (v.source.Get() == s && v.serial == serial) return &v;
        return nullptr;
    };
    auto start = [&](AudioSource& s, std::uint64_t serial, const AudioClip& clip, bool loop) {
        voices.push_back({Handle<AudioSource>(&s), serial, clip.name, clip.length, loop, 0, 1, true,
                          Synth(KindOf(clip.name, clip.length), Seed(clip.name), kRate)});
        return &voices.back();
    };
    for (AudioSource* s : sources) {
        if (!s->enabled()) continue;
        const float loudness = s->EffectiveVolume();
        if (s->isPlaying() && s->clip) {
            // Serial 0 stands for the source's own clip, apart from its one-shots.
            Voice* v = find(s, 0);
            // A changed clip, or the same one started again, is a new voice.
            if (v && (v->clip != s->clip->name || v->synth.time() > s->time() + 0.5)) {
                // Without its source, find no longer matches the old voice, and with seen false it
                // is erased below. A voice 3 s in, whose source is back at 0.1 s, is replaced this
                // way.
                v->seen = false;
                v->source = Handle<AudioSource>();
                v = nullptr;
            }
            // A new voice starts at volume 0, but the lock is held until the real volume is set,
            // so the device thread never plays it silent.
            if (!v) v = start(*s, 0, *s->clip, s->loop);
            v->volume = loudness;
            v->pitch = s->pitch;
            v->loop = s->loop;
            v->seen = true;
        }
        for (const OneShotSound& o : s->OneShots()) {
            Voice* v = find(s, o.serial);
            if (!v && o.clip) v = start(*s, o.serial, *o.clip, false);
            if (!v) continue;
            v->volume = loudness * o.volumeScale;
            v->seen = true;
        }
    }
    // A source's clip stops with the source; a one-shot sounds out its length.
    std::erase_if(voices, [](const Voice& v) {
        if (v.serial == 0) return !v.seen;
        return v.synth.time() >= v.length;
    });
    SDL_UnlockAudioDevice(impl_->device);
}

void SoundMixer::PlayClick(float listenerVolume) {
    if (impl_->device == 0) return;
    SDL_LockAudioDevice(impl_->device);
    // The inverted counter gives serials from the largest 64-bit value downwards. Being non-zero,
    // they let the click play out its 0.12 s although it has no source.
    impl_->voices.push_back({Handle<AudioSource>(), ~impl_->ownSounds++, "ButtonTap", 0.12, false,
                             0.6f * listenerVolume, 1, true, Synth(SoundKind::Click, 0, kRate)});
    SDL_UnlockAudioDevice(impl_->device);
}

SoundMixer::Heard SoundMixer::VoiceOf(const std::string& clip) const {
    if (impl_->device == 0) return {};
    SDL_LockAudioDevice(impl_->device);
    Heard heard;
    // If several voices play the clip, the last one in the list is reported.
    for (const Voice& v : impl_->voices)
        if (v.clip == clip) heard = {v.volume, v.pitch};
    SDL_UnlockAudioDevice(impl_->device);
    return heard;
}

int SoundMixer::VoiceCount() const {
    if (impl_->device == 0) return 0;
    SDL_LockAudioDevice(impl_->device);
    const int n = static_cast<int>(impl_->voices.size());
    SDL_UnlockAudioDevice(impl_->device);
    return n;
}

}  // namespace hr::desktop
