/*
 * Runs tweens: timed changes of a value that one hook advances once a frame. Each tween's state
 * lives in a shared core owned by the runtime's tween list or by the sequence it joined, while the
 * Tween handles lock a weak reference and do nothing once the core is gone. A frame passes from
 * the list through Step, which moves the position, to Render, which eases and applies it or hands
 * the time on to a sequence's members. Killing only marks a core, and the list drops marked cores
 * at the end of its pass, so callbacks may kill tweens freely.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/RichText.h"
#include "platform/ui/TextUtil.h"
#include "platform/ui/Widgets.h"

namespace hr {

namespace detail {

// State of one tween or sequence. A sequence has no apply function of its own; its position places
// its members, and its duration grows as they are added.
struct TweenCore {
    // What the tween does.
    double duration = 0;
    // The configured wait, kept so that Restart can load it into delayLeft again.
    double delay = 0;
    Ease ease = kDefaultEase;
    bool independent = false;
    bool autoKill = true;
    std::function<void()> capture;     // reads the start value when the tween first moves
    std::function<void(float)> apply;  // sets the value for an eased progress 0..1
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    std::function<void()> onRewind;
    // The tween dies at its next step once one of these is gone, even while it is not playing.
    std::vector<LifetimeTag> targets;

    // Where it is.
    double delayLeft = 0;
    // Seconds played, from 0 to duration, with the delay not counted.
    double position = 0;
    int direction = 1;
    bool playing = true;
    bool captured = false;
    // Set at the first real move or jump; from then on a new delay waits for Restart and the tween
    // can no longer join a sequence.
    bool moved = false;
    bool complete = false;
    bool killed = false;
    bool nested = false;  // a member of a sequence, driven by it
    // Frame the core was made in; the list skips it during that frame, so it is not charged for
    // time that passed before it existed.
    std::int64_t bornFrame = 0;

    // Sequences.
    struct Member {
        std::shared_ptr<TweenCore> tween;
        // Seconds from the start of the sequence at which the member's own delay begins.
        double offset = 0;
    };
    bool isSequence = false;
    std::vector<Member> members;
    // Offset of the tween added last, which is where Join places the next one.
    double lastOffset = 0;
};

struct TweenAccess {
    static Tween Make(const std::shared_ptr<TweenCore>& core) { return Tween(core); }
    static std::shared_ptr<TweenCore> Lock(const Tween& t) { return t.Lock(); }
};

}  // namespace detail

using detail::TweenAccess;
using detail::TweenCore;

namespace {

// Slack in seconds for rounding: ten steps of 0.1 add up to slightly less than 1, and without the
// slack a 1 s tween would need one more frame to end.
constexpr double kEpsilon = 1e-7;

// The runtime's list of top-level tweens, advanced once per frame.
class TweenSystem {
  public:
    explicit TweenSystem(Runtime& runtime) : runtime_(runtime) {
        hook_ = runtime.AddHook(FramePhase::Tweens, [this](double) { Advance(); });
    }
    ~TweenSystem() { runtime_.RemoveHook(hook_); }
    // Not copyable, because the hook captures this object and the destructor removes that hook.
    TweenSystem(const TweenSystem&) = delete;
    TweenSystem& operator=(const TweenSystem&) = delete;

    static TweenSystem& Get() { return Runtime::Get().Service<TweenSystem>(); }

    std::shared_ptr<TweenCore> Make() {
        auto core = std::make_shared<TweenCore>();
        core->bornFrame = runtime_.clock().frameCount;
        list_.push_back(core);
        return core;
    }
    // Gives up the list's ownership without killing; the caller must hold its own shared pointer
    // or the core is freed here.
    void Detach(const TweenCore* core) {
        std::erase_if(list_, [core](const auto& p) { return p.get() == core; });
    }
    int KillAll();
    // Cores killed since the last pass are still in the list and are left out. A sequence counts
    // as one, since its members were detached.
    int ActiveCount() const {
        return static_cast<int>(
            std::count_if(list_.begin(), list_.end(), [](const auto& p) { return !p->killed; }));
    }

  private:
    void Advance();

    Runtime& runtime_;
    int hook_ = 0;
    std::vector<std::shared_ptr<TweenCore>> list_;
};

// Searches the whole tree, so a lost target of one living member ends the entire sequence. Members
// already killed no longer matter.
bool TargetsAlive(const TweenCore& core) {
    for (const auto& t : core.targets)
        if (!t.Alive()) return false;
    for (const auto& m : core.members)
        if (!m.tween->killed && !TargetsAlive(*m.tween)) return false;
    return true;
}

// Only sets marks and calls no callback; a killed tween never reports completion through this
// path.
void KillTree(TweenCore& core) {
    core.killed = true;
    for (auto& m : core.members)
        KillTree(*m.tween);
}

// Reads the start value at most once in the life of a tween. The flag is set before the call, so
// later calls return at once and replays run from the same start value.
void Capture(TweenCore& core) {
    if (core.captured) return;
    core.captured = true;
    if (core.capture) core.capture();
}

void Render(TweenCore& core, bool forward);

// Puts a sequence member at `local` seconds from its offset (its delay included).
void SetLocal(TweenCore& m, double local, bool forward) {
    if (m.killed) return;
    const double p = local - m.delay;
    if (p < 0) {
        // The sequence stands before this member's start. A member that had progressed is put back
        // to its start value once; one that has not begun is left untouched and uncaptured.
        if (m.moved && m.position > 0) {
            m.position = 0;
            Render(m, forward);
        }
        return;
    }
    // Captured only when its time comes, so a member that animates the same value as an earlier
    // one continues from where that one ended.
    Capture(m);
    const double before = m.position;
    // A zero-length member sits at 0 both before and after, so its first visit has to be told
    // apart for it to render at all.
    const bool first = !m.moved;
    m.moved = true;
    m.position = p + kEpsilon >= m.duration ? m.duration : p;
    // A finished member stays silent. With a 1 s member at offset 0 and the sequence at 1.5 s, its
    // position is 1 again, and rendering it would overwrite a later member working on the same
    // value.
    if (!first && m.position == before && m.complete) return;
    Render(m, forward);
    if (m.onUpdate) m.onUpdate();
    // Fires when the end is reached going forward, and not again until Restart clears the mark.
    if (forward && !m.complete && m.position >= m.duration) {
        m.complete = true;
        if (m.onComplete) m.onComplete();
    }
}

void Render(TweenCore& core, bool forward) {
    if (core.isSequence) {
        for (size_t i = 0; i < core.members.size(); ++i) {
            const auto member = core.members[i];  // callbacks may append to the sequence
            SetLocal(*member.tween, core.position - member.offset, forward);
        }
        return;
    }
    // A zero duration counts as full progress, which applies the end value and avoids dividing by
    // zero.
    const double t = core.duration <= 0 ? 1.0 : std::clamp(core.position / core.duration, 0.0, 1.0);
    if (core.apply) core.apply(Evaluate(core.ease, static_cast<float>(t)));
}

// Clears the finished marks at every depth, so that members render and report completion again
// after a restart.
void ResetMembers(TweenCore& core) {
    for (auto& m : core.members) {
        m.tween->complete = false;
        ResetMembers(*m.tween);
    }
}

// Advances a top-level tween by `dt` seconds of its own clock.
void Step(TweenCore& core, double dt) {
    // Checked before the playing test, so a stopped tween that is kept alive still goes away with
    // its target.
    if (!TargetsAlive(core)) {
        KillTree(core);
        return;
    }
    if (!core.playing) return;
    const bool forward = core.direction > 0;
    if (forward) {
        if (core.delayLeft > 0) {
            core.delayLeft -= dt;
            if (core.delayLeft > kEpsilon) return;
            // Time left over from the delay goes into the movement: with 0.3 s to wait and a 0.5 s
            // frame, the tween moves 0.2 s at once.
            dt = std::max(0.0, -core.delayLeft);
            core.delayLeft = 0;
        }
        Capture(core);
        core.position = std::min(core.duration, core.position + dt);
        if (core.position + kEpsilon >= core.duration) core.position = core.duration;
    } else {
        // No capture is needed here: a position above 0 was reached by a forward step or a jump,
        // and both capture first.
        core.position = std::max(0.0, core.position - dt);
        if (core.position <= kEpsilon) core.position = 0;
    }
    core.moved = true;
    Render(core, forward);
    // The setter or a member's callback may have killed this tween, after which no further
    // callback may run. The same test follows onUpdate.
    if (core.killed) return;
    if (core.onUpdate) core.onUpdate();
    if (core.killed) return;
    if (forward && core.position >= core.duration) {
        core.playing = false;
        core.complete = true;
        // Killed before onComplete runs, so the callback already sees the tween as inactive.
        // Playing back to the start does not kill it.
        if (core.autoKill) KillTree(core);
        if (core.onComplete) core.onComplete();
    } else if (!forward && core.position <= 0) {
        core.playing = false;
        if (core.onRewind) core.onRewind();
    }
}

void TweenSystem::Advance() {
    const Clock& clock = runtime_.clock();
    // The count is fixed up front, so tweens made by callbacks wait for the next frame. The second
    // loop test is needed because a callback may add a tween to a sequence, which shrinks the
    // list.
    const size_t n = list_.size();
    for (size_t i = 0; i < n && i < list_.size(); ++i) {
        const std::shared_ptr<TweenCore> core = list_[i];  // kept alive through its callbacks
        if (core->killed || core->nested || core->bornFrame == clock.frameCount) continue;
        const double dt = core->independent ? clock.unscaledDeltaTime : clock.deltaTime;
        bool finished = false;
        runtime_.Guard(nullptr, "a tween", [&] {
            Step(*core, dt);
            finished = true;
        });
        if (!finished) KillTree(*core);  // a throwing callback would throw every frame
    }
    std::erase_if(list_, [](const auto& p) { return p->killed || p->nested; });
}

// Returns how many top-level tweens were still alive. The cores stay listed until the next pass,
// so calling this from a callback does not disturb the loop.
int TweenSystem::KillAll() {
    int count = 0;
    for (auto& core : list_) {
        if (!core->killed) ++count;
        KillTree(*core);
    }
    return count;
}

Tween MakeFloat(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                double duration) {
    auto core = TweenSystem::Get().Make();
    // Shared by both closures: capture writes the start value that apply reads. Going from 2 to
    // 10, an eased progress of 0.25 sets 2 + 8 * 0.25 = 4.
    auto start = std::make_shared<float>(0.0f);
    core->duration = std::max(0.0, duration);
    core->capture = [getter = std::move(getter), start] { *start = getter(); };
    core->apply = [setter = std::move(setter), start, endValue](float e) {
        setter(*start + (endValue - *start) * e);
    };
    return TweenAccess::Make(core);
}

}  // namespace

// --- ease -----------------------------------------------------------------------------------

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        // Overshoots and settles back: at t = 0.5 the result is about 1.088, so setters must cope
        // with progress above 1. It still gives exactly the ends at 0 and 1, apart from rounding.
        case Ease::OutBack: {
            constexpr float s = 1.70158f;
            const float u = t - 1;
            return 1 + u * u * ((s + 1) * u + s);
        }
    }
    return t;
}

// --- Tween ----------------------------------------------------------------------------------

detail::TweenCore* Tween::Core() const {
    // The pointer does not own the core; it is valid only while the list or a sequence keeps it.
    return core_.lock().get();
}

bool Tween::IsActive() const {
    auto c = Lock();
    return c && !c->killed;
}
bool Tween::IsPlaying() const {
    auto c = Lock();
    return c && !c->killed && c->playing;
}
// Ignores the killed mark, so a tween that ended and killed itself still reads as complete until
// its core is freed, and false after that.
bool Tween::IsComplete() const {
    auto c = Lock();
    return c && c->complete;
}
double Tween::Duration() const {
    auto c = Lock();
    return c ? c->duration : 0;
}
double Tween::Position() const {
    auto c = Lock();
    return c ? c->position : 0;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto c = Lock()) c->ease = ease;
    return *this;
}
Tween& Tween::SetDelay(double seconds) {
    if (auto c = Lock()) {
        c->delay = std::max(0.0, seconds);
        // Once the tween has moved, the new delay takes effect only at the next Restart.
        if (!c->moved) c->delayLeft = c->delay;
    }
    return *this;
}
Tween& Tween::SetUpdate(bool independentUpdate) {
    if (auto c = Lock()) c->independent = independentUpdate;
    return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
    if (auto c = Lock()) c->autoKill = autoKill;
    return *this;
}
Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (auto c = Lock()) c->onUpdate = std::move(callback);
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto c = Lock()) c->onComplete = std::move(callback);
    return *this;
}
Tween& Tween::OnRewind(std::function<void()> callback) {
    if (auto c = Lock()) c->onRewind = std::move(callback);
    return *this;
}
Tween& Tween::SetTarget(const Lifetime& lifetime) {
    if (auto c = Lock()) c->targets.push_back(lifetime.Watch());
    return *this;
}

// Also works on a member of a sequence, which then skips it while its time slot remains.
void Tween::Kill() {
    if (auto c = Lock()) KillTree(*c);
}

// The core if the caller may steer it, otherwise null. Members are refused because their sequence
// sets their position; killed tweens are refused too, so replaying a finished tween requires
// auto-kill to be off.
std::shared_ptr<detail::TweenCore> Tween::Controlled() const {
    auto c = Lock();
    return c && !c->killed && !c->nested ? c : nullptr;
}

namespace {

// Before a jump: the targets' start values captured again, or the tween killed when a target
// is gone (false).
bool Recapture(TweenCore& c) {
    if (!TargetsAlive(c)) {
        KillTree(c);
        return false;
    }
    Capture(c);
    return true;
}

}  // namespace

void Tween::Restart() {
    auto c = Controlled();
    if (!c || !Recapture(*c)) return;
    c->delayLeft = c->delay;
    c->position = 0;
    c->direction = 1;
    c->playing = true;
    c->complete = false;
    ResetMembers(*c);
    // Shows the start value right away, even when a delay is still to run.
    Render(*c, true);
}

void Tween::PlayForward() {
    auto c = Controlled();
    if (!c) return;
    c->direction = 1;
    // A tween that Goto put at its end has not completed yet, so it still plays for one step to
    // deliver onComplete.
    c->playing = c->position + kEpsilon < c->duration || !c->complete;
}

void Tween::PlayBackwards() {
    auto c = Controlled();
    if (!c) return;
    c->direction = -1;
    c->delayLeft = 0;
    c->playing = c->position > kEpsilon;
    // Already at the start (played back in the frame it was restarted, or never moved): the
    // backward play is over at once, and whoever waits for its end must hear of it.
    if (!c->playing && c->onRewind) c->onRewind();
}

// Jumps and stops there. The tween's own onUpdate and onComplete are not called, but members of a
// sequence passed on the way may call theirs.
void Tween::Goto(double position) {
    auto c = Controlled();
    if (!c || !Recapture(*c)) return;
    c->delayLeft = 0;
    c->moved = true;
    c->playing = false;
    const double before = c->position;
    c->position = std::clamp(position, 0.0, c->duration);
    Render(*c, c->position >= before);
}

// --- Sequence -------------------------------------------------------------------------------

Sequence& Sequence::Append(Tween tween) {
    Add(std::move(tween), false);
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    Add(std::move(tween), true);
    return *this;
}

Sequence& Sequence::AppendInterval(double seconds) {
    // Moves only the end of the sequence: after a 1 s tween and a 0.5 s interval, the next Append
    // starts at 1.5 s, while Join still starts with the previous tween.
    if (auto c = Lock()) c->duration += std::max(0.0, seconds);
    return *this;
}

void Sequence::Add(Tween tween, bool join) {
    auto self = Lock();
    auto member = TweenAccess::Lock(tween);
    if (!self || self->killed) return;
    // A member must be fresh and unowned, since its position is about to be driven from 0 by the
    // sequence. Adding a sequence to itself would make it own itself.
    if (!member || member->killed || member->nested || member->moved || member == self) {
        Log::Error("A tween that is dead, has moved or belongs to a sequence cannot join one");
        return;
    }
    // The local shared pointer keeps the core alive between leaving the list and entering the
    // members.
    TweenSystem::Get().Detach(member.get());
    member->nested = true;
    const double offset = join ? self->lastOffset : self->duration;
    self->lastOffset = offset;
    self->members.push_back({member, offset});
    // The member's delay and duration are read here once, so set them before adding it. Joining a
    // 0.5 s tween with a 0.8 s delay to a 1 s tween at offset 0 extends the sequence to 1.3 s.
    self->duration = std::max(self->duration, offset + member->delay + member->duration);
}

// --- Tweens ---------------------------------------------------------------------------------

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                 double duration) {
    return MakeFloat(std::move(getter), std::move(setter), endValue, duration);
}

namespace {
template <class W>
Tween FadeOf(W& widget, float endAlpha, double duration) {
    // The closures hold a handle instead of the reference, so a widget destroyed mid-frame makes
    // the setter do nothing until the next step kills the tween.
    Handle<W> h(&widget);
    Tween t = MakeFloat([h] { return h ? h->color.a : 0.0f; },
                        [h](float a) {
                            if (W* w = h.Get()) w->color.a = a;
                        },
                        endAlpha, duration);
    t.SetTarget(widget.lifetime());
    return t;
}
}  // namespace

Tween Tweens::Fade(Image& image, float endAlpha, double duration) {
    return FadeOf(image, endAlpha, duration);
}

Tween Tweens::Fade(Text& text, float endAlpha, double duration) {
    return FadeOf(text, endAlpha, duration);
}

Tween Tweens::FillAmount(Image& image, float endValue, double duration) {
    Handle<Image> h(&image);
    Tween t = MakeFloat([h] { return h ? h->fillAmount : 0.0f; },
                        [h](float v) {
                            // Clamped because an overshooting ease passes the end value.
                            if (Image* i = h.Get()) i->fillAmount = std::clamp(v, 0.0f, 1.0f);
                        },
                        endValue, duration);
    t.SetTarget(image.lifetime());
    return t;
}

Tween Tweens::HorizontalNormalizedPosition(ScrollRect& scroll, float endValue, double duration) {
    Handle<ScrollRect> h(&scroll);
    Tween t = MakeFloat([h] { return h ? h->horizontalNormalizedPosition : 0.0f; },
                        [h](float v) {
                            if (ScrollRect* s = h.Get()) s->horizontalNormalizedPosition = v;
                        },
                        endValue, duration);
    t.SetTarget(scroll.lifetime());
    return t;
}

Tween Tweens::Reveal(Text& text, std::string endText, double duration) {
    auto core = TweenSystem::Get().Make();
    Handle<Text> h(&text);
    auto start = std::make_shared<std::vector<std::string>>();
    auto end = std::make_shared<std::vector<std::string>>(Utf8Characters(endText));
    core->duration = std::max(0.0, duration);
    core->ease = Ease::Linear;
    core->capture = [h, start] {
        if (h) *start = Utf8Characters(h->text);
    };
    core->apply = [h, start, end](float e) {
        Text* t = h.Get();
        if (!t) return;
        // Number of new characters shown; the minimum caps eases that overshoot. Going from "abcd"
        // to "WXYZ", a progress of 0.5 gives n = 2 and the text "WXcd".
        const size_t n = std::min(
            end->size(),
            static_cast<size_t>(std::floor(e * static_cast<double>(end->size()) + kEpsilon)));
        std::string out;
        for (size_t i = 0; i < n; ++i)
            out += (*end)[i];
        for (size_t i = n; i < start->size(); ++i)
            out += (*start)[i];
        t->text = std::move(out);
    };
    Tween tween = TweenAccess::Make(core);
    tween.SetTarget(text.lifetime());
    return tween;
}

namespace {

// "<color=#fff>" -> "color"; "</b>" -> "b" (closing set).
std::string TagName(const std::string& tag, bool& closing) {
    closing = tag.size() > 2 && tag[1] == '/';
    const size_t from = closing ? 2 : 1;
    const size_t end = tag.find_first_of("=> ", from);
    // Without a delimiter the length becomes huge and substr stops at the end of the string.
    return tag.substr(from, end - from);
}

}  // namespace

Tween Tweens::RevealRichText(Text& text, std::string endText, double duration) {
    auto start = std::make_shared<std::vector<std::string>>();
    auto pieces = std::make_shared<std::vector<RichPiece>>(SplitRichText(endText));
    // Pieces that are not tags; progress is measured in these, so tags take up no time.
    size_t visible = 0;
    for (const RichPiece& p : *pieces)
        visible += p.tag ? 0 : 1;
    Handle<Text> h(&text);
    auto core = TweenSystem::Get().Make();
    core->duration = std::max(0.0, duration);
    core->ease = Ease::Linear;
    core->capture = [h, start] {
        if (h) *start = Utf8Characters(h->text);
    };
    core->apply = [h, start, pieces, visible](float e) {
        Text* t = h.Get();
        if (!t) return;
        const size_t n = std::min(
            visible, static_cast<size_t>(std::floor(e * static_cast<double>(visible) + kEpsilon)));
        std::string out;
        // Names of the tags opened so far and not yet closed, innermost last.
        std::vector<std::string> open;
        size_t shown = 0;
        for (const RichPiece& p : *pieces) {
            // At full progress the loop runs to the end, so closing tags after the last character
            // are still copied.
            if (shown == n && n < visible) break;  // tags opening after the edge wait too
            if (!p.tag) {
                ++shown;
            } else {
                bool closing = false;
                const std::string name = TagName(p.text, closing);
                if (!closing)
                    open.push_back(name);
                else if (!open.empty() && open.back() == name)
                    open.pop_back();
            }
            out += p.text;
        }
        // Closes what the cut left open, innermost first. For a bold "Hi" followed by "!", n = 1
        // copies the opening tag and "H", and the closing tag is added here.
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            out += "</" + *it + ">";
        for (size_t i = n; i < start->size(); ++i)
            out += (*start)[i];
        t->text = std::move(out);
    };
    Tween tween = TweenAccess::Make(core);
    tween.SetTarget(text.lifetime());
    return tween;
}

// Starts with zero length, so a sequence left empty completes on its first step. Fill it in the
// frame it is made, before it is first advanced.
Sequence Tweens::NewSequence() {
    auto core = TweenSystem::Get().Make();
    core->isSequence = true;
    core->ease = Ease::Linear;
    return Sequence(core);
}

int Tweens::KillAll() {
    return TweenSystem::Get().KillAll();
}

int Tweens::ActiveCount() {
    return TweenSystem::Get().ActiveCount();
}

}  // namespace hr
