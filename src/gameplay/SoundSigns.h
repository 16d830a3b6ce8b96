#pragma once
// The on-screen signs of the sounds that tell the player something: a short caption when the
// trailer couples and when a gate opens or closes, and, in a timed level's last seconds, the
// timer panel's warning mark, its time in red and a caption. They show whether or not the sound
// is heard (muted, a quiet room, a player who cannot hear it).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/ui/Widgets.h"

class SoundSigns : public hr::Component {
  public:
    inline static hr::InstanceHandle<SoundSigns> Instance;

    enum class Cue { TrailerCoupled, GateOpening, GateClosing, TimeRunningOut };

    /// The caption line of the HUD; its object is shown while a caption stands.
    hr::Handle<hr::Text> caption;
    /// The timer panel's warning mark and the timer's text, for the countdown's last seconds.
    hr::Handle<hr::GameObject> timerWarning;
    hr::Handle<hr::Text> timerText;
    /// The captions of the cues: catalogue keys.
    std::string trailerCoupled, gateOpening, gateClosing, timeRunningOut;
    /// How long a caption stands, in game seconds.
    float captionSeconds = 2.5f;
    /// From how many seconds left the countdown warns.
    float lastSeconds = 10;

    /// Shows the sign of `cue` on the running scene's signs, if it has them.
    static void Signal(Cue cue);
    /// The countdown at `secondsLeft`: from `lastSeconds` on, the warning signs (once).
    static void Countdown(float secondsLeft);

  protected:
    void Awake() override;
    /// Hides the caption and the warning mark until their cue comes.
    void Start() override;

  private:
    void Show(const std::string& key);

    int shown_ = 0;  // captions shown so far: a caption's hide is for itself only
    bool warned_ = false;
};
