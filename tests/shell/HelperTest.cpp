/*
 * Tests small helpers of the shell: finding a child by name, a fading message, typed-out text,
 * canvas scaling by screen shape and enable or disable events. Each test builds its few objects by
 * hand in a fresh runtime and then moves simulated time forward to watch the result. Components
 * that act on activation are set up while their object is inactive, so that their fields or
 * listeners are in place first.
 */
#include "shell/Helper.h"

#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "shell/AutoType.h"
#include "shell/EnableDisableEventHandler.h"
#include "shell/UICanvasAdjuster.h"
#include "support/TestRuntime.h"

namespace {

TEST(Helper, FindChildWalksParentFirstThenDepthFirstIncludingInactive) {
    hrtest::TestRuntime t;
    hr::GameObject& root = t.rt().CreateObject("Panel");
    hr::GameObject& a = root.CreateChild("A");
    hr::GameObject& deep = a.CreateChild("Next");  // depth first: found before B's
    root.CreateChild("B").CreateChild("Next");
    hr::GameObject& hidden = root.CreateChild("C");
    hr::GameObject& ok = hidden.CreateChild("OK_Btn");
    hidden.SetActive(false);

    EXPECT_EQ(Helper::FindChild(root, "Next"), &deep);
    // OK_Btn sits below the inactive C, so the search must not skip hidden branches.
    EXPECT_EQ(Helper::FindChild(root, "OK_Btn"), &ok);
    EXPECT_EQ(Helper::FindChild(root, "Panel"), &root);
    EXPECT_EQ(Helper::FindChild(root, "ok_btn"), nullptr);  // exact, case-sensitive
    EXPECT_EQ(Helper::FindChild(a, "B"), nullptr);          // only below the parent
}

TEST(Helper, ShowMessageFadesInHoldsFadesOutAndHides) {
    hrtest::TestRuntime t;
    auto& text = t.rt().CreateObject("Msg").AddComponent<hr::Text>();
    text.gameObject().SetActive(false);
    Helper::ShowMessage(text, "Saved!", {1, 0, 0, 1}, 1);
    EXPECT_TRUE(text.gameObject().activeSelf());
    EXPECT_EQ(text.text, "Saved!");
    // The message takes the given colour but starts at alpha 0, whatever alpha was passed; the
    // fade raises it from there.
    EXPECT_EQ(text.color, (hr::Color{1, 0, 0, 0}));
    t.RunSeconds(0.3);
    EXPECT_FLOAT_EQ(text.color.a, 1);
    t.RunSeconds(0.95);
    EXPECT_FLOAT_EQ(text.color.a, 1);  // held for the stay
    // This is 1.65 s after the call: the fade-in and the one-second stay are over, and the
    // fade-out has ended by hiding the object.
    t.RunSeconds(0.4);
    EXPECT_FALSE(text.gameObject().activeSelf());
}

TEST(AutoType, TypesOneCharacterPerPauseThenRestoresTimeAndRaisesTheEnd) {
    hrtest::TestRuntime t;
    hr::GameObject& o = t.rt().CreateObject("Objective");
    auto& text = o.AddComponent<hr::Text>();
    auto& source = o.AddComponent<hr::AudioSource>();
    auto& typer = o.AddComponent<AutoType>();
    typer.T = &text;
    typer.sound = std::make_shared<const hr::AudioClip>(hr::AudioClip{"KeyClick", 0.5});
    // Both start at -1, which neither clock nor scale can reach, so the wait below can tell that
    // the event has come.
    double endedAt = -1, scaleAtEnd = -1;
    typer.OnTextTypingEnd.AddListener([&] {
        endedAt = hr::Time::RealTime();
        scaleAtEnd = hr::Time::TimeScale();
    });
    text.text = "old";
    hr::Time::SetTimeScale(0);  // typing goes on in real time
    const double start = hr::Time::RealTime();
    typer.StartTyping("ab");
    // The first character and its click come inside StartTyping itself, before any frame runs.
    EXPECT_EQ(text.text, "a");
    EXPECT_EQ(source.OneShotCount(), 1);
    t.RunUntil([&] { return text.text == "ab"; }, 1);
    EXPECT_NEAR(hr::Time::RealTime() - start, 0.2, 0.04);
    t.RunUntil([&] { return endedAt >= 0; }, 1);
    // One pause is about 0.2 s: "a" at 0, "b" at 0.2, the end at 0.4. The end event thus comes a
    // full pause after the last character, not together with it.
    EXPECT_NEAR(endedAt - start, 0.4, 0.06);
    // The scale was read inside the listener, so time is already running again when the event is
    // raised.
    EXPECT_EQ(scaleAtEnd, 1);
}

TEST(AutoType, EmptyMessageEndsAtOnce) {
    hrtest::TestRuntime t;
    hr::GameObject& o = t.rt().CreateObject("Objective");
    auto& typer = o.AddComponent<AutoType>();
    auto& text = o.AddComponent<hr::Text>();
    typer.T = &text;
    int ends = 0;
    typer.OnTextTypingEnd.AddListener([&] { ++ends; });
    hr::Time::SetTimeScale(0);
    typer.StartTyping("");
    // No frame has run since the call: with nothing to type, the event is raised and the time
    // scale restored before StartTyping returns.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(hr::Time::TimeScale(), 1);
}

// Landscape counts as a phone from twice as wide as high: 2160 / 1080 is exactly 2 and gets 0.75,
// while 1920 / 1080 is 1.78 and gets 0.25. Portrait counts as a phone up to a width of three
// quarters of the height: 1500 / 2000 is 0.75 and still a phone, 1501 / 2000 is just over and a
// pad. A height of 0 gets the phone factor.
TEST(UICanvasAdjuster, PicksPadOrPhoneFactorByScreenShape) {
    struct Case {
        GameOrientation orientation;
        int width, height;
        float want;  // pad 0.25, phone 0.75
    } cases[] = {
        {GameOrientation::Landscape, 1920, 1080, 0.25f},  // 16:9 is less than twice as wide
        {GameOrientation::Landscape, 2340, 1080, 0.75f},
        {GameOrientation::Landscape, 2160, 1080, 0.75f},  // exactly twice
        {GameOrientation::Portrait, 1500, 2000, 0.75f},
        {GameOrientation::Portrait, 1501, 2000, 0.25f},
        {GameOrientation::Landscape, 1920, 0, 0.75f},  // no height: no division
    };
    for (const Case& c : cases) {
        hrtest::TestRuntime t;
        hr::Device::Get().SetScreenSize(c.width, c.height);
        hr::GameObject& o = t.rt().CreateObject("Canvas");
        // The factors and the orientation must be set before the adjuster first runs, so the
        // object stays inactive until then.
        o.SetActive(false);
        auto& scaler = o.AddComponent<hr::CanvasScaler>();
        auto& adjuster = o.AddComponent<UICanvasAdjuster>();
        adjuster.gameOrientation = c.orientation;
        adjuster.matchWidthHieght_Pad = 0.25f;
        adjuster.matchWidthHieght_Phone = 0.75f;
        o.SetActive(true);
        t.RunFrames(1);
        EXPECT_FLOAT_EQ(scaler.matchWidthOrHeight, c.want) << c.width << "x" << c.height;
    }
}

TEST(EnableDisableEventHandler, RaisesAnEventOnEveryEnableAndDisable) {
    hrtest::TestRuntime t;
    hr::GameObject& o = t.rt().CreateObject("Panel");
    o.SetActive(false);
    auto& h = o.AddComponent<EnableDisableEventHandler>();
    // The object was switched off before the component was added, so that switch is not counted.
    // What follows is on, off, on: two enables and one disable.
    int on = 0, off = 0;
    h.onEnable.AddListener([&] { ++on; });
    h.onDisable.AddListener([&] { ++off; });
    o.SetActive(true);
    o.SetActive(false);
    o.SetActive(true);
    EXPECT_EQ(on, 2);
    EXPECT_EQ(off, 1);
}

}  // namespace
