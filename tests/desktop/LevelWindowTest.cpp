// A level in the window: the 3D world with the truck under its HUD and minimap, driven by the
// keyboard and by each on-screen scheme, with the engine heard faster as it revs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/GameDataManager.h"
#include "desktop/DesktopWindow.h"
#include "desktop/LevelView.h"
#include "desktop/Renderer3D.h"
#include "desktop/WindowFixture.h"
#include "gameplay/GameplayController.h"
#include "platform/automation/Commands.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/KeyBindings.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControls.h"
#include "support/TestRuntime.h"

namespace {

using hrtest::Family;
using hrtest::Shot;

class LevelWindowTest : public hrtest::WindowFixture {
  protected:
    void Open(GameSettings::SteeringControlsType scheme) {
        OpenWindow();
        EnterLevel(0, 0, scheme);
        truck = GameplayController::Instance->spawnedPlayer.Get();
        ASSERT_NE(truck, nullptr);
        game.RunSeconds(1);
    }
    /// How far the truck goes along its own forward axis in `seconds`.
    float Forward(double seconds) {
        const hr::Vec3 from = truck->transform.position();
        const hr::Vec3 ahead = truck->transform.forward();
        game.RunSeconds(seconds);
        return hr::Dot(truck->transform.position() - from, ahead);
    }
    float Steer() const { return hr::VehicleInput::Get().player.steer; }

    hr::GameObject* truck = nullptr;
};

TEST_F(LevelWindowTest, TheLevelIsDrawnAroundTheTruckWithItsHudAndMinimap) {
    Open(GameSettings::SteeringControlsType::TOUCH);
    const Shot shot = Screenshot("level");
    ASSERT_TRUE(shot.Loaded());
    EXPECT_GT(shot.DistinctColours(), 12);
    // Sky over the street (bluer than anything grey), the red truck in the middle, the road
    // below it.
    int sky = 0;
    for (int x = 0; x < shot.width(); ++x) {
        const hrtest::Rgb c = shot.At(x, 4);
        sky += c.b > c.r + 20 && c.b > 150 ? 1 : 0;
    }
    EXPECT_GT(sky, shot.width() / 10);
    EXPECT_GT(shot.MiddleShare("red"), 0.008);
    EXPECT_EQ(Family(shot.At(shot.width() / 2, shot.height() * 15 / 16)), "grey");
    // The pedals in their colours; the minimap shows the level, not an empty frame.
    auto at = [&](const std::string& path, float fx, float fy) {
        return FamilyAt(shot, path, fx, fy);
    };
    EXPECT_EQ(at("GameplayCanvas/HUD/Controls/TouchControls/AccelBtn", 0.5f, 0.2f), "green");
    EXPECT_EQ(at("GameplayCanvas/HUD/Controls/TouchControls/BrakeBtn", 0.5f, 0.2f), "red");
    // Grass beside the street on the minimap (an empty map is dark).
    EXPECT_EQ(at("GameplayCanvas/HUD/Minimap", 0.12f, 0.5f), "green");
}

// A block put to the truck's left shows left of the middle in the 3D view, and on the minimap
// (north up) on the side of the world it stands.
TEST_F(LevelWindowTest, TheViewAndTheMinimapShowABlockOnItsSide) {
    Open(GameSettings::SteeringControlsType::TOUCH);
    const hr::Vec3 at = truck->transform.position() - truck->transform.right() * 12 +
                        truck->transform.forward() * 14 + hr::Vec3{0, 3, 0};
    hr::GameObject& block = game.rt().ActiveScene().CreateObject("Landmark");
    block.transform.SetPosition(at);
    block.AddComponent<hr::BoxCollider>().SetSize({6, 6, 6});
    const Shot with = Screenshot("block");
    block.SetActive(false);
    const Shot without = Screenshot("no-block");
    const hr::UiRect map = Drawn("GameplayCanvas/HUD/Minimap");
    const int mx0 = static_cast<int>(map.x), mx1 = static_cast<int>(map.x + map.width);
    const int my0 = static_cast<int>(map.y), my1 = static_cast<int>(map.y + map.height);
    const hrtest::Pixels onMap = hrtest::ChangedBetween(with, without, mx0, my0, mx1, my1);
    ASSERT_GT(onMap.count, 20);
    const double mapMiddle = map.x + map.width / 2;
    const float east = at.x - truck->transform.position().x;
    ASSERT_GT(std::fabs(east), 5.0f);
    EXPECT_GT((onMap.meanX - mapMiddle) * east, 0) << "the block stands at x " << at.x;
    // The 3D view below the minimap (which sits at the top).
    const hrtest::Pixels inView =
        hrtest::ChangedBetween(with, without, 0, my1 + 1, with.width(), with.height());
    ASSERT_GT(inView.count, 300);
    EXPECT_LT(inView.meanX, with.width() * 0.45);
}

TEST_F(LevelWindowTest, TheKeyboardDrivesTheTruckAndTheEngineRevs) {
    Open(GameSettings::SteeringControlsType::TOUCH);
    const float idle = window.Sound().VoiceOf("Engine").pitch;
    window.Key("Up", true);
    EXPECT_GT(Forward(3), 3.0f);
    EXPECT_GT(window.Sound().VoiceOf("Engine").pitch, idle + 0.1f)
        << "no sound device (SDL_AUDIODRIVER=dummy?)";
    window.Key("Up", false);
    // The key eases the steering to full lock, as the on-screen arrows do.
    window.Key("Left", true);
    game.RunFrames(2);
    EXPECT_LT(Steer(), 0);
    EXPECT_GT(Steer(), -0.5f);
    game.RunSeconds(0.5);
    EXPECT_EQ(Steer(), -1);
    EXPECT_EQ(hr::VehicleInput::Get().player.throttle, 0);
    // Let go, it eases back; at rest the record is written once more, empty, and then left
    // to others.
    window.Key("Left", false);
    game.RunFrames(2);
    EXPECT_LT(Steer(), 0);
    game.RunSeconds(0.5);
    EXPECT_EQ(hr::VehicleInput::Get().player, hr::VehicleControls{});
    hr::VehicleInput::Get().player.throttle = 0.5f;
    game.RunFrames(2);
    EXPECT_EQ(hr::VehicleInput::Get().player.throttle, 0.5f);

    // A rebound throttle drives with its new key, and its old one drives no more.
    hr::KeyBindings::Get().Bind(hr::DrivingAction::Throttle, "I");
    window.Key("I", true);
    game.RunFrames(2);
    EXPECT_EQ(hr::VehicleInput::Get().player.throttle, 1);
    window.Key("I", false);
    window.Key("W", true);
    game.RunFrames(2);
    EXPECT_EQ(hr::VehicleInput::Get().player.throttle, 0);
    window.Key("W", false);
}

// Pressed between two frames, the on-screen accelerator, a key, or both together are in the
// truck's controls in that frame's fixed step.
TEST_F(LevelWindowTest, TheKeyboardAndTheOnScreenPedalsDriveTheFrameTheyArePressedIn) {
    Open(GameSettings::SteeringControlsType::TOUCH);
    const hr::VehicleController* controller = truck->GetComponent<hr::VehicleController>();
    ASSERT_NE(controller, nullptr);
    const hr::UiRect accel = Drawn("GameplayCanvas/HUD/Controls/TouchControls/AccelBtn");
    const float x = accel.x + accel.width / 2, y = accel.y + accel.height / 2;
    window.PointerDown(x, y);
    game.RunFrames(1);
    EXPECT_EQ(controller->appliedControls().throttle, 1) << "the on-screen accelerator";
    window.PointerUp(x, y);
    game.RunFrames(1);
    EXPECT_EQ(controller->appliedControls().throttle, 0);
    window.Key("Up", true);
    game.RunFrames(1);
    EXPECT_EQ(controller->appliedControls().throttle, 1) << "the throttle key";
    window.Key("Up", false);
    game.RunFrames(1);
    // A steering key and the accelerator together: both count in the same step.
    window.Key("Left", true);
    window.PointerDown(x, y);
    game.RunFrames(1);
    EXPECT_EQ(controller->appliedControls().throttle, 1);
    EXPECT_LT(controller->appliedControls().steer, 0);
    window.PointerUp(x, y);
    window.Key("Left", false);
}

// C cycles the camera's views, unless the player has made it a driving key.
TEST_F(LevelWindowTest, TheKeyboardsCameraKeyCyclesTheViews) {
    Open(GameSettings::SteeringControlsType::TOUCH);
    const hr::VehicleCamera* camera = game.rt().FindObjectOfType<hr::VehicleCamera>();
    ASSERT_NE(camera, nullptr);
    for (const char* next : {"high", "top", "follow"}) {
        window.Key("C", true);
        window.Key("C", false);
        game.RunFrames(2);
        EXPECT_EQ(camera->viewName(), next);
    }
    ASSERT_TRUE(hr::KeyBindings::Get().Bind(hr::DrivingAction::Handbrake, "C"));
    window.Key("C", true);
    game.RunFrames(2);
    EXPECT_EQ(camera->viewName(), "follow");
    EXPECT_EQ(hr::VehicleInput::Get().player.handbrake, 1);
    window.Key("C", false);
}

// The HUD's buttons and pedals stay inside the window from a tablet's 4:3 to a wide phone.
TEST_F(LevelWindowTest, TheHudStaysInsideTheWindowAtAnySize) {
    Open(GameSettings::SteeringControlsType::TOUCH);
    for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{800, 600}, std::pair{1920, 1080},
                               std::pair{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        EXPECT_GE(ButtonsInsideAt(w, h), 6);  // pause, reset, two pedals, two arrows
    }
}

// The pause screen takes the HUD's hover look as it takes its clicks: the pause button the
// pointer rests on after the click that paused is drawn plain, and so is any HUD button the
// pointer moves to; the pause screen's own buttons take the look.
TEST_F(LevelWindowTest, TheHudsButtonsUnderThePauseScreenTakeNoHoverLook) {
    Open(GameSettings::SteeringControlsType::TOUCH);
    const hr::GameObject* pause = game.rt().FindObject("GameplayCanvas/HUD/PauseBtn");
    ASSERT_NE(pause, nullptr);
    const hr::UiRect r = Drawn("GameplayCanvas/HUD/PauseBtn");
    window.PointerUp(r.x + r.width / 2, r.y + r.height / 2);  // a move there, nothing pressed
    game.RunFrames(2);
    EXPECT_EQ(window.Hovered(), pause);
    ClickAt("GameplayCanvas/HUD/PauseBtn");
    ASSERT_TRUE(game.rt().FindObject("PauseScreen")->activeInHierarchy());
    EXPECT_EQ(window.Hovered(), nullptr);
    const hr::UiRect reset = Drawn("GameplayCanvas/HUD/ResetTruckBtn");
    window.PointerUp(reset.x + reset.width / 2, reset.y + reset.height / 2);
    game.RunFrames(2);
    EXPECT_EQ(window.Hovered(), nullptr);
}

// Between two fixed steps the truck is drawn between its two poses, and the camera with it: at
// the fraction 1 where the last step left them, at 0 where the step before did.
TEST_F(LevelWindowTest, TheViewFollowsTheTruckBetweenFixedSteps) {
    Open(GameSettings::SteeringControlsType::TOUCH);
    window.Key("Up", true);
    game.RunSeconds(2);
    hr::desktop::LevelView level;
    hr::desktop::Renderer3D renderer;  // the window's OpenGL context is current
    level.RecordPoses(game.rt());
    const hr::Vec3 before = truck->transform.position();
    game.RunFrames(1);  // one fixed step
    level.RecordPoses(game.rt());
    const hr::Vec3 step = truck->transform.position() - before;
    ASSERT_GT(step.Length(), 0.05f);
    hr::Clock& clock = game.rt().clock();
    auto eyeAt = [&](double fraction) {
        clock.fixedAccumulator = fraction * clock.fixedDeltaTime;
        hr::desktop::View3D view;
        std::vector<hr::desktop::DrawItem> items;
        EXPECT_TRUE(level.Build(game.rt(), clock.realTime, renderer, view, items));
        return view.eye;
    };
    const hr::Vec3 camera = game.rt().FindObject("TruckCamera")->transform.position();
    EXPECT_LT(hr::Distance(eyeAt(1), camera), 1e-3f);
    EXPECT_LT(hr::Distance(eyeAt(0), camera - step), 0.02f);
    EXPECT_LT(hr::Distance(eyeAt(0.5), camera - step * 0.5f), 0.02f);
}

// Each on-screen scheme: its accelerator held with the pointer drives, and its way of steering
// (an arrow button held, the pointer's place, the wheel dragged) steers right.
struct Scheme {
    GameSettings::SteeringControlsType kind;
    const char* panel;
    const char* steerAt;  // the widget the pointer steers with; "" for the whole window
    float fx;             // how far across it the pointer goes
};

class OnScreenScheme : public LevelWindowTest, public ::testing::WithParamInterface<Scheme> {};

TEST_P(OnScreenScheme, DrivesAndSteers) {
    const Scheme c = GetParam();
    Open(c.kind);
    const std::string panel = std::string("GameplayCanvas/HUD/Controls/") + c.panel;
    EXPECT_TRUE(game.rt().FindObject(panel)->activeInHierarchy());
    const hr::UiRect accel = Drawn(panel + "/AccelBtn");
    window.PointerDown(accel.x + accel.width / 2, accel.y + accel.height / 2);
    EXPECT_GT(Forward(3), 3.0f);
    window.PointerUp(accel.x + accel.width / 2, accel.y + accel.height / 2);
    game.RunFrames(2);
    // Away from the minimap and the buttons when the whole window steers.
    hr::UiRect place{0, static_cast<float>(window.Height()) * 0.45f,
                     static_cast<float>(window.Width()), 1};
    if (*c.steerAt) place = Drawn(panel + "/" + c.steerAt);
    const float x = place.x + place.width * c.fx, y = place.y + place.height / 2;
    if (*c.steerAt)
        window.PointerDown(x, y);
    else
        window.Click(x, y);  // the pointer moves there; nothing under it is pressed
    game.RunSeconds(0.5);    // held arrows turn the steering over 0.4 s
    EXPECT_GT(Steer(), 0.8f);
    if (c.kind == GameSettings::SteeringControlsType::STEER) {
        // Let go, the wheel turns back to the middle.
        window.PointerUp(x, y);
        game.RunSeconds(1);
        EXPECT_EQ(Steer(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, OnScreenScheme,
    ::testing::Values(
        Scheme{GameSettings::SteeringControlsType::TOUCH, "TouchControls", "RightBtn", 0.5f},
        Scheme{GameSettings::SteeringControlsType::TILT, "TiltControls", "", 0.95f},
        Scheme{GameSettings::SteeringControlsType::STEER, "SteerControls", "SteeringWheel", 0.95f}),
    [](const ::testing::TestParamInfo<Scheme>& info) { return std::string(info.param.panel); });

}  // namespace
