#pragma once
// Plays the runtime's audio sources through SDL: every frame it follows what each source
// plays (its clip, loudness with the listener volume, pitch) and the one-shot sounds started
// over it; the sound device mixes the voices on its own thread.
#include <memory>
#include <string>

namespace hr {
class Runtime;
}

namespace hr::desktop {

class SoundMixer {
  public:
    SoundMixer();
    ~SoundMixer();
    /// Opens the sound device; false with `error` when there is none (the game goes on mute).
    bool Open(std::string& error);
    void Close();
    /// Follows the sources of the loaded scenes.
    void Sync(Runtime& runtime);
    /// A sound of the window's own (a pressed button's click) at the listener's volume.
    void PlayClick(float listenerVolume);
    /// Voices sounding now (for tests).
    int VoiceCount() const;
    /// How the voice playing `clip` sounds now (zeros when none does).
    struct Heard {
        float volume = 0;
        float pitch = 0;
    };
    Heard VoiceOf(const std::string& clip) const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace hr::desktop
