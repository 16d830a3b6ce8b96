/*
 * Plays tweens on real widgets in a test runtime, steps it a known number of frames, and compares
 * the widget's fields with the value worked out by hand for that moment. Most tests use linear
 * easing, so that elapsed time over duration gives the expected fraction directly. The tests go
 * from single tweens through killing, destroyed targets, sequences, rewinding and text reveals to
 * the component that wraps a tween. Tweens advance only while frames run, but some calls, such as
 * a restart, must show their effect before the next frame, and those are checked without running
 * one.
 */
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Widgets.h"
#include "support/TestRuntime.h"

namespace {

using hr::Ease;
using hr::Tweens;

// A runtime with one image to tween; frames are 1/60 s.
struct TweenFixture : ::testing::Test {
    // Must stay the first member: the references below are initialised from it in declaration
    // order.
    hrtest::TestRuntime t;
    hr::GameObject& object = t.rt().CreateObject("Widget");
    hr::Image& image = object.AddComponent<hr::Image>();
    hr::Text& text = object.AddComponent<hr::Text>();
};

TEST_F(TweenFixture, LinearFillEndsInTheFrameItsDurationIsOver) {
    image.fillAmount = 0;
    bool done = false;
    Tweens::FillAmount(image, 1, 1).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    t.RunFrames(30);
    EXPECT_NEAR(image.fillAmount, 0.5, 1e-5);
    // 30 + 29 = 59 frames, one short of the 60 that make up the second, so completion must not
    // have fired yet.
    t.RunFrames(29);
    EXPECT_FALSE(done);
    t.RunFrames(1);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(image.fillAmount, 1);
}

TEST_F(TweenFixture, DefaultEaseIsOutQuad) {
    image.color.a = 0;
    Tweens::Fade(image, 1, 1);
    t.RunFrames(30);
    EXPECT_NEAR(image.color.a, 0.75, 1e-4);  // 1 - (1 - 0.5)^2
}

TEST_F(TweenFixture, StartValueIsReadAfterTheDelay) {
    image.color.a = 1;
    Tweens::Fade(image, 0, 1).SetEase(Ease::Linear).SetDelay(0.5);
    t.RunFrames(15);
    image.color.a = 0.5f;  // changed during the delay: the tween starts from here
    // The first 15 frames use up the rest of the half-second delay, the other 30 are half the
    // tween: from 0.5 towards 0 gives 0.25. A start value read at creation would give 0.5 instead.
    t.RunFrames(15 + 30);
    EXPECT_NEAR(image.color.a, 0.25, 1e-4);
}

TEST_F(TweenFixture, RealTimeTweensIgnoreTheTimeScale) {
    hr::Image& other = object.CreateChild("B").AddComponent<hr::Image>();
    image.fillAmount = other.fillAmount = 0;
    hr::Time::SetTimeScale(0);
    Tweens::FillAmount(image, 1, 0.5).SetUpdate(true);
    Tweens::FillAmount(other, 1, 0.5);
    t.RunSeconds(1);
    EXPECT_FLOAT_EQ(image.fillAmount, 1);
    EXPECT_FLOAT_EQ(other.fillAmount, 0);
    hr::Time::SetTimeScale(2);
    // A quarter second at double speed is 0.5 s of scaled time, the whole duration of the tween
    // that stood still until now.
    t.RunSeconds(0.25);
    EXPECT_FLOAT_EQ(other.fillAmount, 1);
}

TEST_F(TweenFixture, UpdateRunsEveryFrameAndCompletionOnce) {
    int updates = 0, completions = 0;
    Tweens::To([] { return 0.0f; }, [](float) {}, 1, 0.5)
        .OnUpdate([&] { ++updates; })
        .OnComplete([&] { ++completions; });
    // Runs well past the 0.5 s duration, so an update or completion repeated after the end would
    // show in the counts: 0.5 s is 30 frames.
    t.RunSeconds(2);
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenFixture, KillStopsWithoutCompleting) {
    image.fillAmount = 0;
    int completions = 0;
    hr::Tween a = Tweens::FillAmount(image, 1, 1).OnComplete([&] { ++completions; });
    Tweens::Fade(image, 0, 1).OnComplete([&] { ++completions; });
    Tweens::Fade(text, 0, 1).OnComplete([&] { ++completions; });
    t.RunSeconds(0.5);
    const float frozen = image.fillAmount;
    a.Kill();
    EXPECT_FALSE(a.IsActive());
    // The count covers the two fades only, as the fill was already killed through its handle.
    EXPECT_EQ(Tweens::KillAll(), 2);
    t.RunSeconds(1);
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(image.fillAmount, frozen);
    // Strictly between the ends: a killed tween leaves its value where it was, neither finished
    // nor put back.
    EXPECT_LT(image.color.a, 1);
    EXPECT_GT(image.color.a, 0);
}

TEST_F(TweenFixture, DestroyedTargetStopsTheTweenSilently) {
    hr::GameObject& doomed = t.rt().CreateObject("Doomed");
    hr::Image& img = doomed.AddComponent<hr::Image>();
    bool completed = false;
    hr::Tween tw = Tweens::Fade(img, 0, 1).OnComplete([&] { completed = true; });
    t.RunSeconds(0.2);
    hr::Destroy(doomed);
    t.RunSeconds(2);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 0);
}

TEST_F(TweenFixture, SequenceAppendsAndJoinsWithOneCompletion) {
    hr::Image& b = object.CreateChild("B").AddComponent<hr::Image>();
    image.color.a = 1;
    b.color.a = 0;
    image.fillAmount = 0;
    int completions = 0, memberCompletions = 0;
    hr::Sequence s = Tweens::NewSequence();
    // Append starts a member where the sequence ends so far, Join starts it together with the one
    // appended before. Both fades fill the first second and the fill takes the next, hence a
    // duration of 2.
    s.Append(Tweens::Fade(image, 0, 1).SetEase(Ease::Linear))
        .Join(Tweens::Fade(b, 1, 1).SetEase(Ease::Linear).OnComplete([&] { ++memberCompletions; }))
        .Append(Tweens::FillAmount(image, 1, 1).SetEase(Ease::Linear));
    s.OnComplete([&] { ++completions; });
    EXPECT_DOUBLE_EQ(s.Duration(), 2);
    t.RunSeconds(0.5);
    EXPECT_NEAR(image.color.a, 0.5, 1e-4);
    EXPECT_NEAR(b.color.a, 0.5, 1e-4);
    EXPECT_FLOAT_EQ(image.fillAmount, 0);
    t.RunSeconds(1);
    EXPECT_NEAR(image.fillAmount, 0.5, 1e-4);
    // At 1.5 s the joined fade has ended and reported it, while the sequence itself is still
    // running.
    EXPECT_EQ(memberCompletions, 1);
    t.RunSeconds(1);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(image.fillAmount, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenFixture, SequenceStopsWhenAMembersTargetDies) {
    hr::GameObject& doomed = t.rt().CreateObject("Doomed");
    hr::Image& img = doomed.AddComponent<hr::Image>();
    bool completed = false;
    hr::Sequence s = Tweens::NewSequence();
    // One member's target survives, yet losing the other must end the whole sequence without
    // completing it.
    s.Append(Tweens::Fade(image, 0, 1)).Join(Tweens::Fade(img, 1, 1));
    s.OnComplete([&] { completed = true; });
    t.RunSeconds(0.3);
    hr::Destroy(doomed);
    t.RunSeconds(2);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenFixture, SequenceRefusesAMovedTween) {
    hr::Tween moving = Tweens::Fade(image, 0, 1);
    // Lets the tween start moving, which is what makes the sequence refuse it; it then carries on
    // by itself.
    t.RunFrames(2);
    hr::Sequence s = Tweens::NewSequence();
    s.Append(moving);
    EXPECT_DOUBLE_EQ(s.Duration(), 0);
    EXPECT_TRUE(t.log().Contains("cannot join"));
    EXPECT_TRUE(moving.IsActive());
}

TEST_F(TweenFixture, KeptTweenRestartsAndPlaysBackwards) {
    image.fillAmount = 0;
    int rewinds = 0;
    hr::Tween tw = Tweens::FillAmount(image, 1, 1).SetEase(Ease::Linear).SetAutoKill(false);
    tw.OnRewind([&] { ++rewinds; });
    // The half second beyond the end isn't stored up: playing back for 0.25 s starts from 1 and
    // gives 0.75.
    t.RunSeconds(1.5);
    EXPECT_TRUE(tw.IsComplete());
    EXPECT_TRUE(tw.IsActive());
    tw.PlayBackwards();
    t.RunSeconds(0.25);
    EXPECT_NEAR(image.fillAmount, 0.75, 1e-4);
    tw.Restart();
    EXPECT_FLOAT_EQ(image.fillAmount, 0);
    t.RunSeconds(0.5);
    tw.PlayBackwards();
    t.RunSeconds(1);
    EXPECT_FLOAT_EQ(image.fillAmount, 0);
    // Only the backwards run that reached the start counts; Restart also returns the value to 0
    // but doesn't report a rewind.
    EXPECT_EQ(rewinds, 1);
}

TEST_F(TweenFixture, BackwardsPlayAtTheStartEndsAtOnce) {
    image.fillAmount = 0;
    int rewinds = 0;
    hr::Tween tw = Tweens::FillAmount(image, 1, 1).SetAutoKill(false).SetDelay(0.5);
    tw.OnRewind([&] { ++rewinds; });
    tw.PlayBackwards();  // made this frame, not moved yet
    // No frame has run, so the callback must fire inside PlayBackwards itself.
    EXPECT_EQ(rewinds, 1);
    t.RunSeconds(1);
    tw.Restart();
    tw.PlayBackwards();  // restarted and played back in the same frame
    EXPECT_EQ(rewinds, 2);
    EXPECT_FALSE(tw.IsPlaying());
    // Longer than the delay and duration together, so a tween still waiting to play forwards would
    // be noticed.
    t.RunSeconds(2);
    EXPECT_EQ(rewinds, 2);
    EXPECT_FLOAT_EQ(image.fillAmount, 0);
}

TEST_F(TweenFixture, RevealTypesTheTextOverItsDuration) {
    text.text = "";
    Tweens::Reveal(text, "h\xc3\xa9llo", 1);  // five characters, one of two bytes
    // 0.4 of five characters is two, at an even pace rather than the default ease. Counting bytes
    // would cut the two-byte letter in half.
    t.RunSeconds(0.4);
    EXPECT_EQ(text.text, "h\xc3\xa9");
    t.RunSeconds(0.6);
    EXPECT_EQ(text.text, "h\xc3\xa9llo");
}

TEST_F(TweenFixture, RichTextRevealKeepsTagsWholeAndClosed) {
    text.text = "";
    Tweens::RevealRichText(text, "a<color=#ff0000>b<b>c</b></color>d", 1);  // four characters
    // One more visible character each quarter second. Tags take no time of their own, and one
    // still open is closed at the end of the partial text, so every step is well-formed.
    const char* steps[] = {"a", "a<color=#ff0000>b</color>", "a<color=#ff0000>b<b>c</b></color>",
                           "a<color=#ff0000>b<b>c</b></color>d"};
    for (const char* step : steps) {
        t.RunSeconds(0.25);
        EXPECT_EQ(text.text, step);
    }
}

// A tag the text is not drawn with is typed out as the letters it is drawn as.
TEST_F(TweenFixture, RichTextRevealTypesUnknownTagsAsTheyAreDrawn) {
    text.text = "";
    Tweens::RevealRichText(text, "a<x>b</b>", 0.9);  // nine characters, no tag among them
    t.RunSeconds(0.2);
    EXPECT_EQ(text.text, "a<");
    // 0.6 s at a tenth of a second per character gives six; the closing tag has no opening one, so
    // it is typed letter by letter too.
    t.RunSeconds(0.4);
    EXPECT_EQ(text.text, "a<x>b<");
    t.RunSeconds(1);
    EXPECT_EQ(text.text, "a<x>b</b>");
}

TEST_F(TweenFixture, CallbackMayStartTheNextTween) {
    image.color.a = 0;
    Tweens::Fade(image, 1, 0.5).OnComplete([&] { Tweens::Fade(image, 0, 0.5).SetDelay(1); });
    t.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(image.color.a, 1);
    // 1 s is exactly the second fade's delay, so the alpha hasn't moved yet.
    t.RunSeconds(1);
    EXPECT_FLOAT_EQ(image.color.a, 1);
    t.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(image.color.a, 0);
}

TEST_F(TweenFixture, ThrowingCallbackIsLoggedAndTheTweenDropped) {
    Tweens::Fade(image, 0, 1).OnUpdate([] { throw std::runtime_error("boom"); });
    t.RunFrames(5);
    // Five frames but one log entry: the tween is gone after its first throw.
    EXPECT_EQ(t.log().Count("boom"), 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenFixture, AnimationRestartsAndPlaysBackwardsEvenAfterKillAll) {
    hr::GameObject& panel = t.rt().CreateObject("Panel");
    auto& img = panel.AddComponent<hr::Image>();
    auto& anim = panel.AddComponent<hr::TweenAnimation>();
    anim.duration = 0.5;
    anim.ease = Ease::Linear;
    int rewinds = 0;
    anim.onRewind.AddListener([&] { ++rewinds; });
    anim.Restart();
    EXPECT_FLOAT_EQ(img.color.a, 0);
    hr::Time::SetTimeScale(0);  // panels animate in real time
    t.RunSeconds(0.25);
    EXPECT_NEAR(img.color.a, 0.5, 1e-4);
    Tweens::KillAll();
    anim.PlayBackwards();  // made again, from the shown end
    // The killed tween had stopped at 0.5; the new one jumps to the shown end at once, before any
    // frame, and then needs the full 0.5 s to get back to 0.
    EXPECT_FLOAT_EQ(img.color.a, 1);
    t.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(img.color.a, 0);
    EXPECT_EQ(rewinds, 1);
}

}  // namespace
