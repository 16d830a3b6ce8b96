// A shown modal screen takes every press aimed at what is drawn before it: earlier siblings,
// their children, lower canvases; its own widgets and what is drawn over it keep theirs.
#include "platform/ui/InputRouting.h"

#include <gtest/gtest.h>

#include "platform/ui/Widgets.h"
#include "support/TestRuntime.h"

namespace {

class InputRouting : public ::testing::Test {
  protected:
    // Low (order -5): Below.  Screen (order 0): Under, Hud/Deep, Modal (Inside), After.
    // High (order 10): Above.
    void SetUp() override {
        hr::GameObject& low = Canvas("Low", -5);
        Button(low, "Below");
        hr::GameObject& screen = Canvas("Screen", 0);
        Button(screen, "Under");
        Button(screen.CreateChild("Hud"), "Deep");
        modal = &screen.CreateChild("Modal");
        modal->AddComponent<hr::ModalScreen>();
        Button(*modal, "Inside");
        Button(screen, "After");
        Button(Canvas("High", 10), "Above");
    }

    hr::GameObject& Canvas(const std::string& name, int order) {
        hr::GameObject& o = t.rt().CreateObject(name);
        o.AddComponent<hr::Canvas>().sortingOrder = order;
        return o;
    }
    void Button(hr::GameObject& parent, const std::string& name) {
        parent.CreateChild(name).AddComponent<hr::Button>().onClick.AddListener(
            [this, name] { pressed += name + " "; });
    }
    bool Press(const std::string& path) {
        return t.rt().FindObject(path)->GetComponent<hr::Button>()->Press();
    }

    hrtest::TestRuntime t;
    hr::GameObject* modal = nullptr;
    std::string pressed;
};

TEST_F(InputRouting, AShownModalScreenTakesThePressesOfWhatIsDrawnBeforeIt) {
    const struct {
        const char* button;
        bool modalShown;
        bool reaches;
    } rows[] = {
        {"Low/Below", true, false},           // a lower canvas
        {"Screen/Under", true, false},        // an earlier sibling
        {"Screen/Hud/Deep", true, false},     // a child of an earlier sibling
        {"Screen/Modal/Inside", true, true},  // its own
        {"Screen/After", true, true},         // drawn over it
        {"High/Above", true, true},           // a higher canvas
        {"Low/Below", false, true},           // hidden, it takes nothing
        {"Screen/Under", false, true},        //
        {"Screen/Hud/Deep", false, true},     //
    };
    for (const auto& r : rows) {
        modal->SetActive(r.modalShown);
        modal->GetComponent<hr::ModalScreen>()->SetEnabled(true);
        pressed.clear();
        const hr::GameObject& button = *t.rt().FindObject(r.button);
        EXPECT_EQ(hr::InputReaches(button), r.reaches) << r.button << " " << r.modalShown;
        EXPECT_EQ(hr::CoveringScreen(button), r.reaches ? nullptr : modal) << r.button;
        EXPECT_EQ(Press(r.button), r.reaches) << r.button << " " << r.modalShown;
        EXPECT_EQ(pressed.empty(), !r.reaches) << r.button;
        // The mark switched off, the screen is a plain panel again.
        modal->GetComponent<hr::ModalScreen>()->SetEnabled(false);
        EXPECT_TRUE(hr::InputReaches(button)) << r.button;
    }
}

TEST_F(InputRouting, DrawOrderFollowsSortingOrderThenTheHierarchy) {
    auto at = [&](const char* path) -> const hr::GameObject& { return *t.rt().FindObject(path); };
    EXPECT_TRUE(hr::DrawnBefore(at("Low/Below"), at("Screen/Under")));
    EXPECT_TRUE(hr::DrawnBefore(at("Screen"), at("Screen/Under")));  // a parent before its child
    EXPECT_TRUE(hr::DrawnBefore(at("Screen/Hud/Deep"), at("Screen/Modal")));
    EXPECT_FALSE(hr::DrawnBefore(at("Screen/After"), at("Screen/Modal")));
    EXPECT_FALSE(hr::DrawnBefore(at("High/Above"), at("Low/Below")));
    // Moved last, a screen is drawn over the siblings made after it.
    modal->SetAsLastSibling();
    EXPECT_TRUE(hr::DrawnBefore(at("Screen/After"), at("Screen/Modal")));
    EXPECT_EQ(modal->SiblingIndex(), 3);
    EXPECT_EQ(t.rt().FindObject("Screen/Under")->SiblingIndex(), 0);
    EXPECT_FALSE(Press("Screen/After"));
}

}  // namespace
