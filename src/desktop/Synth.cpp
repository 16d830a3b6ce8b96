/*
 * Makes sounds by arithmetic instead of playing recordings: KindOf picks a kind from words in a
 * clip's name, and Synth::Next then computes that kind one mono sample at a time. Most kinds are
 * decaying sine notes and noise worked out afresh from the elapsed time and the sample counter.
 * The engine also carries a phase from call to call, because its pitch can change while it runs.
 * The seed varies only the music.
 */
#include "desktop/Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace hr::desktop {

namespace {

constexpr double kTau = 6.283185307179586;

// Matches anywhere inside a longer word; `word` has to be lower case, as the name already is.
bool Has(const std::string& lower, const char* word) {
    return lower.find(word) != std::string::npos;
}

// White noise from a sample index: the same index gives the same value.
float Noise(std::uint64_t n) {
    n = (n ^ (n >> 33)) * 0xff51afd7ed558ccdULL;
    n = (n ^ (n >> 33)) * 0xc4ceb9fe1a85ec53ULL;
    // Sixteen bits, 0 to 65535, become -1 up to just under 1.
    return static_cast<float>((n >> 40) & 0xFFFF) / 32768.0f - 1.0f;
}

// Note 69 is 440 Hz and 12 notes double it, so 81 is 880 Hz.
double Midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

float Tone(double freq, double t) {
    return static_cast<float>(std::sin(kTau * freq * t));
}

// A note struck at time 0 that fades by `decay` seconds.
float Pluck(double freq, double t, double decay) {
    // Lets callers delay a note by passing a shifted time; without this the exponential would grow
    // above 1 before the strike.
    if (t < 0) return 0;
    // At `decay` seconds about 37% of the loudness is left.
    return Tone(freq, t) * static_cast<float>(std::exp(-t / decay));
}

}  // namespace

SoundKind KindOf(const std::string& name, double length) {
    std::string n = name;
    // The unsigned char matters: tolower is undefined for negative char values other than EOF.
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The first match wins, so the order counts: "CoinClick" is a Coin, not a Click.
    if (Has(n, "engine") || Has(n, "motor")) return SoundKind::Engine;
    if (Has(n, "coin") || Has(n, "cash")) return SoundKind::Coin;
    if (Has(n, "type") || Has(n, "typing") || Has(n, "key")) return SoundKind::Typing;
    if (Has(n, "gate") || Has(n, "barrier")) return SoundKind::Gate;
    if (Has(n, "coupl") || Has(n, "hitch") || Has(n, "attach")) return SoundKind::Coupling;
    if (Has(n, "win") || Has(n, "complete") || Has(n, "success")) return SoundKind::Win;
    if (Has(n, "fail") || Has(n, "lose") || Has(n, "crash")) return SoundKind::Fail;
    if (Has(n, "click") || Has(n, "tap") || Has(n, "button")) return SoundKind::Click;
    // With no known word the length decides; exactly 20 seconds is still a Blip.
    return length > 20 ? SoundKind::Music : SoundKind::Blip;
}

Synth::Synth(SoundKind kind, std::uint32_t seed, int sampleRate)
    : kind_(kind), seed_(seed), rate_(sampleRate) {}

float Synth::Music(double t) const {
    // Four chords a loop in a key the song's name picks; bass, arpeggio, pad and drums.
    static const int progressions[3][4] = {{0, 7, 9, 5}, {0, 5, 7, 5}, {9, 5, 0, 7}};
    // A seed of 11 gives key 52, the third progression and 102 beats a minute.
    const int key = 48 + static_cast<int>(seed_ % 7);
    const int* prog = progressions[seed_ % 3];
    const double bpm = 96 + (seed_ % 5) * 6;
    const double beat = t * bpm / 60;
    // The chords come round every 16 beats, which is 8 seconds at 120 beats a minute.
    const int bar = static_cast<int>(beat / 4) % 4;
    const int root = key + prog[bar];
    // Progression entries are semitones above the key; the chord on 9 takes a minor third, the
    // others a major one.
    const bool minor = prog[bar] == 9;
    const int third = minor ? 3 : 4;
    // Seconds since the current beat and half-beat began, so that each Pluck restarts there.
    const double inBeat = std::fmod(beat, 1.0) * 60 / bpm;
    const double inEighth = std::fmod(beat * 2, 1.0) * 30 / bpm;
    float s = 0;
    s += 0.35f * Pluck(Midi(root - 12), inBeat, 0.35);
    const int arp[4] = {0, third, 7, 12};
    const int step = static_cast<int>(beat * 2) % 4;
    s += 0.18f * Pluck(Midi(root + 12 + arp[step]), inEighth, 0.18);
    s += 0.06f * (Tone(Midi(root), t) + Tone(Midi(root + third), t) + Tone(Midi(root + 7), t));
    const int beatInBar = static_cast<int>(beat) % 4;
    // The drum on the first and third beats drops from 110 Hz towards 50 Hz as it fades.
    if (beatInBar == 0 || beatInBar == 2)
        s += 0.5f * Pluck(50 + 60 * std::exp(-inBeat * 30), inBeat, 0.12);
    if (std::fmod(beat, 1.0) > 0.5)
        s += 0.05f * Noise(samples_) * static_cast<float>(std::exp(-(inBeat - 30 / bpm) * 40));
    // The parts can add up to 1.26, so halving keeps the music within 0.63.
    return s * 0.5f;
}

// Call it once per output frame, since each call moves the sample counter on. `pitch` affects only
// the engine.
float Synth::Next(float pitch) {
    const double t = time();
    ++samples_;
    switch (kind_) {
        case SoundKind::Music:
            return Music(t);
        case SoundKind::Click:
            return 0.5f * Pluck(1800, t, 0.015) + 0.3f * Noise(samples_) * std::exp(-t * 300.0f);
        case SoundKind::Typing:
            return 0.35f * Noise(samples_) * static_cast<float>(std::exp(-t * 400)) +
                   0.2f * Pluck(2600, t, 0.01);
        case SoundKind::Coin:
            // The second note starts at 0.07 s on its own clock, so it is struck at full strength.
            return 0.3f * (t < 0.07 ? Pluck(988, t, 0.2) : Pluck(1319, t - 0.07, 0.25));
        case SoundKind::Gate:
            // The noise swells to its peak near half a second and is almost gone from one second
            // on, while the tone glides upwards from 220 Hz.
            return 0.3f * Noise(samples_) * static_cast<float>(std::sin(std::min(1.0, t) * 3.1)) *
                       0.5f +
                   0.25f * Pluck(220 + 200 * t, t, 0.4);
        case SoundKind::Coupling:
            return 0.6f * Pluck(90, t, 0.08) + 0.25f * Pluck(1250, t - 0.03, 0.12) +
                   0.2f * Noise(samples_) * static_cast<float>(std::exp(-t * 60));
        case SoundKind::Win: {
            const int notes[4] = {72, 76, 79, 84};
            // At 0.3 s the index is 2, so note 79 is 0.02 s old. The min holds the last note,
            // which rings longer, and keeps the index inside the array.
            const int i = std::min(3, static_cast<int>(t / 0.14));
            return 0.3f * Pluck(Midi(notes[i]), t - i * 0.14, i == 3 ? 0.6 : 0.2);
        }
        case SoundKind::Fail: {
            const int notes[3] = {67, 63, 58};
            const int i = std::min(2, static_cast<int>(t / 0.25));
            return 0.3f * Pluck(Midi(notes[i]), t - i * 0.25, i == 2 ? 0.7 : 0.25);
        }
        // Adding to a running phase lets the pitch change without a jump in the wave, which would
        // click. Pitch 1 gives 38 cycles a second, and the floor of 0.3 gives 11.4.
        case SoundKind::Engine: {
            // A diesel's firing: a low buzz whose pitch follows the revolutions.
            phase_ += (38.0 * std::max(0.3f, pitch)) / rate_;
            const double p = phase_ - std::floor(phase_);
            const float saw = static_cast<float>(2 * p - 1);
            // A fifth of the cycle at 1 and the rest at -0.25 average to zero, so the pulse adds
            // no constant offset.
            const float pulse = p < 0.2 ? 1.0f : -0.25f;
            return 0.18f * saw + 0.12f * pulse + 0.04f * Noise(samples_);
        }
        case SoundKind::Blip:
            break;
    }
    // Blip ends up here, as would a kind without a case.
    return 0.3f * Pluck(880, t, 0.08);
}

}  // namespace hr::desktop
