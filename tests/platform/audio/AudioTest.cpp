/*
 * Checks sound playback and, at the end, the animator's states. Sources are added to objects of a
 * test runtime, and running it for some seconds moves the clips along. The tests cover how long a
 * clip and its one-shots sound, how the volumes combine, and how boolean parameters choose a
 * state.
 */
#include "platform/audio/Audio.h"

#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "support/TestRuntime.h"

namespace {

// The clip is shared and constant, so several sources can hold the same one.
auto Clip(const char* name, double length) {
    return std::make_shared<const hr::AudioClip>(hr::AudioClip{name, length});
}

TEST(Audio, ClipPlaysForItsLengthInRealTimeAndLoopsWhenAsked) {
    hrtest::TestRuntime t;
    auto& once = t.rt().CreateObject("A").AddComponent<hr::AudioSource>();
    auto& looped = t.rt().CreateObject("B").AddComponent<hr::AudioSource>();
    once.clip = looped.clip = Clip("Song", 1);
    looped.loop = true;
    once.Play();
    looped.Play();
    hr::Time::SetTimeScale(0);  // sound does not stop with game time
    t.RunSeconds(0.9);
    EXPECT_TRUE(once.isPlaying());
    t.RunSeconds(0.2);
    EXPECT_FALSE(once.isPlaying());
    EXPECT_TRUE(looped.isPlaying());
    // 0.9 + 0.2 = 1.1 seconds have passed; the one-second clip has wrapped round and stands near
    // 0.1. The tolerance allows for time moving in whole frames.
    EXPECT_NEAR(looped.time(), 0.1, 0.02);
}

TEST(Audio, OneShotsSoundOverTheClipWithoutReplacingIt) {
    hrtest::TestRuntime t;
    auto& src = t.rt().CreateObject("A").AddComponent<hr::AudioSource>();
    src.clip = Clip("Song", 10);
    src.Play();
    src.PlayOneShot(Clip("Click", 0.1));
    src.PlayOneShot(nullptr);
    // The null clip is ignored, so one sound is counted, not two.
    EXPECT_EQ(src.OneShotCount(), 1);
    EXPECT_EQ(src.clip->name, "Song");
    t.RunSeconds(0.2);
    EXPECT_EQ(src.OneShotCount(), 0);
    EXPECT_TRUE(src.isPlaying());
    src.clip = nullptr;
    src.Play();  // nothing to play
    EXPECT_FALSE(src.isPlaying());
}

TEST(Audio, ListenerVolumeIsClampedAndScalesEverySource) {
    hrtest::TestRuntime t;
    auto& src = t.rt().CreateObject("A").AddComponent<hr::AudioSource>();
    src.volume = 0.5f;
    EXPECT_FLOAT_EQ(hr::AudioListener::volume(), 1);
    hr::AudioListener::SetVolume(1.7f);
    EXPECT_FLOAT_EQ(hr::AudioListener::volume(), 1);
    hr::AudioListener::SetVolume(0.4f);
    // The source's own volume is multiplied by the listener's: 0.5 * 0.4 = 0.2.
    EXPECT_FLOAT_EQ(src.EffectiveVolume(), 0.2f);
    src.mute = true;
    EXPECT_FLOAT_EQ(src.EffectiveVolume(), 0);
    hr::AudioListener::SetVolume(-1);
    EXPECT_FLOAT_EQ(hr::AudioListener::volume(), 0);
}

TEST(Animator, BooleanParametersSwitchStates) {
    hrtest::TestRuntime t;
    auto& a = t.rt().CreateObject("Gate").AddComponent<hr::Animator>();
    a.AddParameter("Open");
    a.AddTransition("Open", true, "Opening");
    a.AddTransition("Open", false, "Closing");
    EXPECT_EQ(a.currentState(), "Idle");
    a.SetBool("Open", true);
    EXPECT_TRUE(a.GetBool("Open"));
    // No frame runs in between: setting the parameter changes the state at once.
    EXPECT_TRUE(a.IsInState("Opening"));
    a.SetBool("Missing", true);
    EXPECT_TRUE(t.log().Contains("Animator of Gate has no parameter 'Missing'"));
    // Setting an unknown parameter logs a line and does not create it.
    EXPECT_FALSE(a.GetBool("Missing"));
    a.SetBool("Open", false);
    EXPECT_EQ(a.currentState(), "Closing");
    // Play jumps straight to a state, even one that no transition leads to.
    a.Play("Broken");
    EXPECT_EQ(a.currentState(), "Broken");
}

}  // namespace
