#pragma once
// Value tweens: a float moved from its value at the start to a target over seconds, with an
// ease, a delay, game (scaled, the default) or real time, update and completion callbacks;
// sequences of tweens with one completion; kill one or all without completing.
//
// Tweens advance in the runtime's FramePhase::Tweens hook, after LateUpdate. A tween gets no
// time in the frame it was made in, so a tween of D seconds made beside a WaitForSeconds(D)
// ends in the same frame as the wait. The start value is read when the tween first plays
// (after its delay). A tween whose target (an object's or component's lifetime) is destroyed
// stops silently: no further update, no completion.
//
//   Tweens::FillAmount(bar, 1, 2).SetEase(Ease::Linear).OnComplete([] { ... });
//   Sequence s = Tweens::NewSequence();
//   s.Append(Tweens::Fade(a, 0, 0.8)).Join(Tweens::Fade(b, 1, 0.8)).SetUpdate(true);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Handle.h"

namespace hr {

class Image;
class Text;
class ScrollRect;
class GameObject;
class Component;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutBack };

/// The ease of a tween that was given none.
constexpr Ease kDefaultEase = Ease::OutQuad;

/// The eased value of `t` (0..1); 0 maps to 0 and 1 to 1.
float Evaluate(Ease ease, float t);

namespace detail {
struct TweenCore;
struct TweenAccess;
}  // namespace detail

/// A reference to a tween or a sequence. It never keeps the tween alive: once the tween has
/// finished (with auto-kill) or been killed, every call does nothing and the queries read false.
class Tween {
  public:
    Tween() = default;

    /// Still known to the tween system: not killed, and not completed with auto-kill.
    bool IsActive() const;
    /// Active and moving (not waiting at an end).
    bool IsPlaying() const;
    /// Has reached its end playing forward at least once.
    bool IsComplete() const;
    /// Seconds of movement (the delay not included); for a sequence, its whole length.
    double Duration() const;
    /// Seconds moved from the start (0..Duration).
    double Position() const;

    Tween& SetEase(Ease ease);
    /// Seconds to wait before moving when played forward from the start.
    Tween& SetDelay(double seconds);
    /// true: advance in real time, ignoring the time scale; false (default): game time.
    Tween& SetUpdate(bool independentUpdate);
    /// true (default): the tween is killed once it completes; false: it waits at its end and
    /// can be restarted or played backwards.
    Tween& SetAutoKill(bool autoKill);
    /// Called after every advance, once the tween has started moving.
    Tween& OnUpdate(std::function<void()> callback);
    /// Called once each time the tween reaches its end playing forward.
    Tween& OnComplete(std::function<void()> callback);
    /// Called when the tween reaches its start playing backwards.
    Tween& OnRewind(std::function<void()> callback);
    /// The tween stops silently once `lifetime` ends (tweens made for a widget already have
    /// their widget as target).
    Tween& SetTarget(const Lifetime& lifetime);

    /// Stops now without completing: no update, no completion callback.
    void Kill();
    /// Back to the start (its values applied at once), then forward again, delay included.
    void Restart();
    /// Moves forward from where it is.
    void PlayForward();
    /// Moves back towards the start from where it is; reaching it calls OnRewind, at once
    /// when it is at the start already.
    void PlayBackwards();
    /// Jumps to `position` seconds (clamped to 0..Duration), applies it and waits there;
    /// no callback runs.
    void Goto(double position);

    friend bool operator==(const Tween& a, const Tween& b) { return a.Core() == b.Core(); }

  protected:
    friend class Tweens;
    friend class Sequence;
    friend struct detail::TweenAccess;
    explicit Tween(const std::shared_ptr<detail::TweenCore>& core) : core_(core) {}
    detail::TweenCore* Core() const;
    std::shared_ptr<detail::TweenCore> Lock() const { return core_.lock(); }

  private:
    /// The core a play control acts on: null when it is gone, killed or nested in a sequence.
    std::shared_ptr<detail::TweenCore> Controlled() const;

    std::weak_ptr<detail::TweenCore> core_;
};

/// Tweens played one after another (Append) or side by side (Join) with one completion. The
/// sequence drives its members: their own time mode is ignored; the sequence's ease is linear.
class Sequence : public Tween {
  public:
    Sequence() = default;
    /// Plays `tween` after everything appended so far. A tween that has already moved, is
    /// dead or belongs to another sequence is refused (one error line).
    Sequence& Append(Tween tween);
    /// Plays `tween` at the start of the last appended tween.
    Sequence& Join(Tween tween);
    /// Waits `seconds` after everything appended so far.
    Sequence& AppendInterval(double seconds);

  private:
    friend class Tweens;
    explicit Sequence(const std::shared_ptr<detail::TweenCore>& core) : Tween(core) {}
    void Add(Tween tween, bool join);
};

/// Makes tweens in the current runtime.
class Tweens {
  public:
    /// A tween of any float from its value at the start to `endValue`.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter,
                    float endValue, double duration);
    /// The colour alpha of an image or a text.
    static Tween Fade(Image& image, float endAlpha, double duration);
    static Tween Fade(Text& text, float endAlpha, double duration);
    /// An image's fill amount.
    static Tween FillAmount(Image& image, float endValue, double duration);
    /// A scroll view's horizontal position (0 left .. 1 right).
    static Tween HorizontalNormalizedPosition(ScrollRect& scroll, float endValue, double duration);
    /// Reveals `endText` character by character over `duration`, replacing the text's
    /// characters from its start (the rest of the old text stays behind the revealed part).
    /// Its ease is linear unless set.
    static Tween Reveal(Text& text, std::string endText, double duration);
    /// Reveal for rich text: tags ("<color=#FFD000>", "</b>") count as no characters and
    /// appear whole, and tags still open at the reveal's edge are closed there, so every step
    /// is well-formed markup. The old text's characters beyond the edge stay behind, as plain
    /// text.
    static Tween RevealRichText(Text& text, std::string endText, double duration);
    /// An empty sequence.
    static Sequence NewSequence();

    /// Kills every tween and sequence without completing them; returns how many.
    static int KillAll();
    /// The number of active top-level tweens and sequences.
    static int ActiveCount();
};

}  // namespace hr
