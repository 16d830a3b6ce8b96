#pragma once
// Audio: sources that play clips, and the global listener volume. Headless runs keep time
// only: a source plays a clip for its length (real time, the time scale does not slow sound)
// and then stops, or starts again when it loops. The desktop window plays what the sources
// say (src/desktop/SoundMixer.h) by reading them every frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace hr {

/// A one-shot sound still sounding; `serial` tells it from every other one of the run.
struct OneShotSound {
    std::shared_ptr<const AudioClip> clip;
    float volumeScale = 1;
    double left = 0;  ///< seconds
    std::uint64_t serial = 0;
};

/// Plays one clip at a time, plus any number of one-shot sounds over it.
class AudioSource : public Component {
  public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;
    float volume = 1;  ///< 0..1
    float pitch = 1;   ///< playback speed (an engine's loop follows its revolutions)

    /// Plays `clip` from its start (nothing when there is no clip).
    void Play();
    /// Stops the clip (one-shot sounds go on).
    void Stop();
    /// Plays `sound` once over whatever plays, without changing `clip`.
    void PlayOneShot(std::shared_ptr<const AudioClip> sound, float volumeScale = 1);
    /// True while the clip plays.
    bool isPlaying() const { return playing_; }
    /// Seconds into the clip.
    double time() const { return time_; }
    /// One-shot sounds still sounding.
    int OneShotCount() const { return static_cast<int>(oneShots_.size()); }
    const std::vector<OneShotSound>& OneShots() const { return oneShots_; }
    /// The loudness heard now: 0 when muted, otherwise volume × the listener volume.
    float EffectiveVolume() const;

  protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

  private:
    bool playing_ = false;
    double time_ = 0;
    std::vector<OneShotSound> oneShots_;
};

/// The ears of the scene: one volume for every sound.
class AudioListener {
  public:
    /// The global volume, 0..1 (1 at start).
    static float volume();
    /// Sets the global volume, clamped to 0..1.
    static void SetVolume(float value);
};

}  // namespace hr
