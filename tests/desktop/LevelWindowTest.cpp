// A level in the window: the 3D world with the truck under its HUD and minimap, driven by the
// keyboard and by each on-screen scheme, with the engine heard faster as it revs.
#include <gtest/gtest.h>

#include <string>

#include "data/GameDataManager.h"
#include "desktop/DesktopWindow.h"
#include "desktop/LevelView.h"
#include "desktop/Renderer3D.h"
#include "desktop/WindowFixture.h"
#include "gameplay/GameplayController.h"
#include "platform/automation/Commands.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Widgets.h"
#include "platform/vehicle/KeyBindings.h"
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
        GameData& d = GameDataManager::Instance().gameData;
        d.currentMode = 0;
        d.currentLevel = 0;
        d.gameSettings.steeringControls = scheme;
        game.rt().LoadScene("Gameplay");
        ASSERT_TRUE(game.RunUntil([] { return GameplayController::Instance.Get() != nullptr; }, 5));
        // The objective types itself out; its OK button is pressed where it is drawn.
        ASSERT_TRUE(game.RunUntil(
            [this] {
                const hr::GameObject* ok = game.rt().FindObject("OK_Btn");
                return ok && ok->activeInHierarchy();
            },
            15));
        game.RunFrames(2);
        ClickAt("OK_Btn");
        ASSERT_FALSE(game.rt().FindObject("GameplayCanvas/ObjectiveScreen")->activeInHierarchy());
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

TEST_F(LevelWindowTest, TheKeyboardDrivesTheTruckAndTheEngineRevs) {
    Open(GameSettings::SteeringControlsType::TOUCH);
    const float idle = window.Sound().VoiceOf("Engine").pitch;
    window.Key("Up", true);
    EXPECT_GT(Forward(3), 3.0f);
    EXPECT_GT(window.Sound().VoiceOf("Engine").pitch, idle + 0.1f)
        << "no sound device (SDL_AUDIODRIVER=dummy?)";
    window.Key("Up", false);
    window.Key("Left", true);
    game.RunFrames(2);
    EXPECT_EQ(Steer(), -1);
    EXPECT_EQ(hr::VehicleInput::Get().player.throttle, 0);
    // Let go, the record is written once more, empty, and then left to others.
    window.Key("Left", false);
    game.RunFrames(2);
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

// The HUD's buttons and pedals stay inside the window from a tablet's 4:3 to a wide phone.
TEST_F(LevelWindowTest, TheHudStaysInsideTheWindowAtAnySize) {
    Open(GameSettings::SteeringControlsType::TOUCH);
    for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{800, 600}, std::pair{1920, 1080},
                               std::pair{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        EXPECT_GE(ButtonsInsideAt(w, h), 6);  // pause, reset, two pedals, two arrows
    }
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
