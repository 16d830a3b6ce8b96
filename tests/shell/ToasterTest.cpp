/*
 * Checks the toaster's two services, short toasts and a two-button dialog, through its single
 * `Instance`. The fixture loads a scene holding either the toaster that BuildToaster makes or one
 * wired by hand without animations, and each parameterized test runs against both. The waits are
 * therefore long enough for the animated one to finish appearing or disappearing. Time is advanced
 * through the runtime, so stays and hiding are checked by running a known number of seconds.
 */
#include "shell/Toaster.h"

#include <gtest/gtest.h>

#include "scenes/PersistentObjects.h"
#include "scenes/UiBuilder.h"
#include "support/TestRuntime.h"

namespace {

// A toaster without appear animations: toast and dialog are shown and hidden by activation.
void PlainToaster(hr::Scene& s) {
    hr::GameObject& root = s.CreateObject("Toaster");
    auto& toaster = root.AddComponent<Toaster>();
    hr::GameObject& toast = root.CreateChild("Toast");
    toaster.toastObj = &toast;
    toaster.toastIcon = &toast.CreateChild("ToastIcon").AddComponent<hr::Image>();
    toaster.toastText = &ui::Label(toast, "ToastText", "");
    // Five different names, so that comparing sprites can tell which icon was chosen.
    toaster.infoIcon = {"i"};
    toaster.successIcon = {"s"};
    toaster.warningIcon = {"w"};
    toaster.errorIcon = {"e"};
    toaster.questionIcon = {"q"};
    toast.SetActive(false);
    hr::GameObject& dialog = root.CreateChild("Dialog");
    toaster.dialog = &dialog;
    toaster.dialogTitle = &ui::Label(dialog, "DialogTitle", "");
    toaster.dialogDescription = &ui::Label(dialog, "DialogDescription", "");
    toaster.positiveButton = &ui::Button(dialog, "PositiveBtn", "");
    toaster.negativeButton = &ui::Button(dialog, "NegativeBtn", "");
    dialog.SetActive(false);
}

// The parameter picks the toaster: true for the animated one, false for the plain one. A failed
// ASSERT in SetUp keeps the test body from running, so the bodies may dereference `Instance`.
struct ToasterFixture : ::testing::TestWithParam<bool> {
    hrtest::TestRuntime t;
    void SetUp() override {
        if (GetParam())
            t.rt().RegisterScene("S", [](hr::Scene& s) { BuildToaster(s); });
        else
            t.rt().RegisterScene("S", PlainToaster);
        t.rt().LoadScene("S");
        t.RunFrames(1);
        ASSERT_TRUE(Toaster::Instance);
    }
    Toaster& toaster() { return *Toaster::Instance; }
    bool ToastShown() { return toaster().toastObj->activeInHierarchy(); }
    bool DialogShown() { return toaster().dialog->activeInHierarchy(); }
    // Looks the text up by object path, so both toasters must use the same names for the dialog,
    // its buttons and their Text child.
    std::string Label(const char* button) {
        return t.rt()
            .FindObject(std::string("Toaster/Dialog/") + button + "/Text")
            ->GetComponent<hr::Text>()
            ->text;
    }
};

TEST_P(ToasterFixture, ToastShowsItsKindsIconAndHidesAfterItsStay) {
    struct Case {
        ToastType type;
        hr::Sprite want;
    };
    const Toaster& k = toaster();
    for (const Case& c :
         {Case{ToastType::INFO, k.infoIcon}, Case{ToastType::SUCCESS, k.successIcon},
          Case{ToastType::WARNING, k.warningIcon}, Case{ToastType::ERROR, k.errorIcon},
          Case{ToastType::QUESTION, k.questionIcon}}) {
        toaster().ShowToast(c.type, "Saved", 1.5);
        EXPECT_EQ(toaster().toastIcon->sprite, c.want);
        t.RunSeconds(2.5);  // stay, then the disappear animation
        EXPECT_FALSE(ToastShown());
    }
    // 9 matches none of the five kinds. The toast is still shown with its new text, and the icon
    // stays the one of the last loop round, QUESTION.
    toaster().ShowToast(static_cast<ToastType>(9), "odd", 1);  // keeps the last icon
    EXPECT_EQ(toaster().toastIcon->sprite, k.questionIcon);
    EXPECT_EQ(toaster().toastText->text, "odd");
    EXPECT_TRUE(ToastShown());
}

TEST_P(ToasterFixture, ToastStaysWhileGameTimeStandsStill) {
    // The stay counts game time: 5 s with the scale at 0 use up none of the 1.5 s. Once the scale
    // is 1 again, 2.5 s cover the whole stay and the disappearing.
    hr::Time::SetTimeScale(0);
    toaster().ShowToast(ToastType::WARNING, "toast.videoNotAvailable", 1.5);
    t.RunSeconds(5);
    EXPECT_TRUE(ToastShown());
    hr::Time::SetTimeScale(1);
    t.RunSeconds(2.5);
    EXPECT_FALSE(ToastShown());
}

TEST_P(ToasterFixture, EarlierToastHidesALaterOneAtItsOwnTime) {
    toaster().ShowToast(ToastType::INFO, "first", 2);
    t.RunSeconds(1);
    toaster().ShowToast(ToastType::ERROR, "second", 2);
    EXPECT_EQ(toaster().toastText->text, "second");
    t.RunSeconds(1.5);  // the first toast's time is over; the second's is not
    // The first toast's stay ends 2 s after the start, the second's would end at 3 s. Now 1 + 1.5
    // + 0.4 = 2.9 s have passed, so a hidden toast can only be the work of the first one's timer.
    t.RunSeconds(0.4);
    EXPECT_FALSE(ToastShown());
}

// The dialog's texts are catalogue keys.
TEST_P(ToasterFixture, DialogButtonsCallbacksAndCloseFlags) {
    std::vector<std::string> calls;
    // The flag after the positive label decides whether the negative button is shown. The last two
    // say whether the positive and the negative button close the dialog.
    toaster().ShowDialog(
        "levels.unlockDialog.title", "levels.unlockDialog.question", "dialog.yes", false,
        "dialog.no", true, true, [&] { calls.push_back("first+"); },
        [&] { calls.push_back("first-"); });
    EXPECT_TRUE(DialogShown());
    EXPECT_EQ(toaster().dialogTitle->text, "Level Locked");
    EXPECT_EQ(Label("PositiveBtn"), "YES");
    EXPECT_FALSE(toaster().negativeButton->gameObject().activeSelf());

    // A second dialog replaces texts and listeners and shows both buttons.
    toaster().ShowDialog(
        "menu.exitQuestion", "", "common.ok", true, "common.no", false, true,
        [&] { calls.push_back("second+ open=" + std::to_string(DialogShown())); }, nullptr);
    EXPECT_EQ(Label("NegativeBtn"), "No");
    EXPECT_TRUE(toaster().negativeButton->gameObject().activeSelf());
    t.RunSeconds(0.5);
    t.Click("PositiveBtn");  // close flag false: stays open
    t.RunSeconds(0.5);
    EXPECT_TRUE(DialogShown());
    t.Click("NegativeBtn");  // no callback: only closes
    t.RunSeconds(0.5);
    EXPECT_FALSE(DialogShown());
    // Neither callback of the first dialog ran, although both buttons were clicked: the second
    // ShowDialog had replaced them.
    EXPECT_EQ(calls, std::vector<std::string>{"second+ open=1"});

    toaster().ShowDialog(
        "T", "D", "YES", true, "NO", true, true,
        [&] { calls.push_back("third+ open=" + std::to_string(DialogShown())); }, nullptr);
    t.RunSeconds(0.5);
    t.Click("PositiveBtn");  // the callback runs before the dialog closes
    t.RunSeconds(0.5);
    EXPECT_FALSE(DialogShown());
    EXPECT_EQ(calls.back(), "third+ open=1");
}

TEST_P(ToasterFixture, DialogClosedInTheFrameItOpenedStaysClosed) {
    toaster().ShowDialog("T", "D", "YES", true, "NO", true, true, nullptr, nullptr);
    // No frame has run since ShowDialog, so the close meets an appear animation that has barely
    // begun; that animation must not bring the dialog back during the next second.
    t.Click("NegativeBtn");
    t.RunSeconds(1);
    EXPECT_FALSE(DialogShown());
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAnimations, ToasterFixture, ::testing::Bool());

TEST(Toaster, OnlyTheFirstToasterStays) {
    hrtest::TestRuntime t;
    t.rt().RegisterScene("S", [](hr::Scene& s) { BuildToaster(s); });
    t.rt().LoadScene("S");
    t.RunFrames(1);
    // Kept only to compare identity after the second load.
    Toaster* first = Toaster::Instance.Get();
    t.rt().LoadScene("S");
    // The second load builds another toaster; it has to be gone within these two frames, while the
    // first one survives the change of scene.
    t.RunFrames(2);
    EXPECT_EQ(Toaster::Instance.Get(), first);
    EXPECT_EQ(t.rt().FindObjectsOfType<Toaster>().size(), 1u);
    t.Shutdown();
    EXPECT_FALSE(Toaster::Instance);
}

}  // namespace
