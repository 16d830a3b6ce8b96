/*
 * Builds everything the level scene draws on its canvas and gives the controller pointers to the
 * screens and texts it works with. Each builder adds its part under the canvas and, where the back
 * key needs a button from it, notes that button in a record owned by the caller. The minimap and
 * route guide come first, then the screens, and the back key handler last, because it copies the
 * screens and buttons the others have set. Buttons hold the controller by handle, so a press after
 * it is gone does nothing.
 */
#include "scenes/GameplayScreens.h"

#include "gameplay/DelayedCounter.h"
#include "gameplay/OnScreenControls.h"
#include "gameplay/RouteGuide.h"
#include "gameplay/SoundSigns.h"
#include "platform/anim/Animator.h"
#include "platform/assets/Assets.h"
#include "platform/core/Runtime.h"
#include "platform/render/Visual.h"
#include "platform/vehicle/Dashboard.h"
#include "platform/vehicle/InputSchemes.h"
#include "platform/vehicle/VehicleCamera.h"
#include "scenes/UiBuilder.h"
#include "shell/BackKeyHandler.h"

namespace {

// The buttons the back key stands for.
struct BackKeyButtons {
    // Each of the four stays null until its builder has run: BuildHud sets this one, BuildPause
    // the next, BuildOutcomeScreens the last two.
    hr::Button* pause = nullptr;
    hr::Button* resume = nullptr;
    hr::Button* completeMenu = nullptr;
    hr::Button* failedMenu = nullptr;
};

// The source gets a child object of its own, so several sounds can hang under one parent and be
// told apart by name. Nothing is played here.
hr::AudioSource& Sound(hr::GameObject& parent, const std::string& name, const std::string& clip) {
    hr::AudioSource& source = parent.CreateChild(name).AddComponent<hr::AudioSource>();
    source.clip = hr::Assets::GetClip(clip);
    return source;
}

// A button calling `action` on the controller while it lives.
template <class F>
hr::Button& ControllerButton(hr::GameObject& parent, const std::string& name,
                             const std::string& labelKey, hr::Handle<GameplayController> self,
                             F action) {
    // Handle and action are captured by value, because the button keeps this function long after
    // the call has returned; a reference to either parameter would dangle.
    return ui::Button(parent, name, labelKey, [self, action] {
        if (self) action(*self);
    });
}

// Builds the part of the canvas that is on show during play, so unlike the other screens it is not
// hidden at the end. It sets the controller's timer and coin texts and the back key's Pause
// button.
void BuildHud(hr::GameObject& canvas, GameplayController& c, BackKeyButtons& keys) {
    hr::Handle<GameplayController> self(&c);
    hr::GameObject& hud = ui::Panel(canvas, "HUD");
    hr::GameObject& timerPanel = ui::Panel(hud, "TimerPanel", "TimerPanel");
    c.levelTimer = &ui::PlainLabel(timerPanel, "LevelTimer", "00:00");
    // The signs of the sounds that carry meaning; their texts are catalogue keys from the
    // settings.
    SoundSigns& signs = hud.AddComponent<SoundSigns>();
    // Copies the pointer set a few lines above, so the timer label has to be built before the
    // signs are wired.
    signs.timerText = c.levelTimer;
    signs.timerWarning = &ui::Picture(timerPanel, "TimerWarning", "IconWarning").gameObject();
    signs.caption = &ui::Label(hud, "SoundCaption", "");
    const hr::Settings& config = hr::Runtime::Get().settings();
    signs.trailerCoupled = config.Get<std::string>("SoundSigns.trailerCoupled", "");
    signs.gateOpening = config.Get<std::string>("SoundSigns.gateOpening", "");
    signs.gateClosing = config.Get<std::string>("SoundSigns.gateClosing", "");
    signs.timeRunningOut = config.Get<std::string>("SoundSigns.timeRunningOut", "");
    hr::GameObject& coins = ui::Panel(hud, "CoinsPanel", "CoinIcon");
    c.availableCoins = &ui::PlainLabel(coins, "CoinsText", "0");
    ui::Picture(hud, "Minimap", "MinimapFrame");
    hr::GameObject& controls = ui::Panel(hud, "Controls");
    // Sits on the parent of the three control panels, and gets its pointers to them further down,
    // once all three exist.
    OnScreenControls& schemes = controls.AddComponent<OnScreenControls>();
    // Each panel's scheme writes the controls record from what the window says is held.
    hr::GameObject& touch = ui::Panel(controls, "TouchControls");
    touch.AddComponent<hr::TouchSteering>();
    // No action is passed to these buttons: the pedals and arrows count for as long as they are
    // held, not as single clicks.
    for (const char* b : {"AccelBtn", "BrakeBtn", "LeftBtn", "RightBtn"})
        ui::Button(touch, b, "");
    hr::GameObject& tilt = ui::Panel(controls, "TiltControls");
    tilt.AddComponent<hr::TiltSteering>();
    // Tilt and wheel steering have the two pedals but no left and right buttons; of the three
    // panels only the wheel's adds a slider.
    for (const char* b : {"AccelBtn", "BrakeBtn"})
        ui::Button(tilt, b, "");
    hr::GameObject& steer = ui::Panel(controls, "SteerControls");
    steer.AddComponent<hr::WheelSteering>();
    for (const char* b : {"AccelBtn", "BrakeBtn"})
        ui::Button(steer, b, "");
    hr::Slider& wheel = steer.CreateChild("SteeringWheel").AddComponent<hr::Slider>();
    // The range is symmetric, so the slider's middle is 0, which is straight ahead.
    wheel.minValue = -1;
    wheel.maxValue = 1;
    schemes.touchControls = &touch;
    schemes.tiltControls = &tilt;
    schemes.steerControls = &steer;
    keys.pause = &ControllerButton(hud, "PauseBtn", "hud.pause", self,
                                   [](GameplayController& g) { g.PauseGame(); });
    ControllerButton(hud, "ResetTruckBtn", "hud.reset", self,
                     [](GameplayController& g) { g.RepositionPlayer(); });
    // Changing the view does not involve the controller, so this is a plain button with no handle
    // to check; the runtime is looked up when it is pressed.
    ui::Button(hud, "CameraBtn", "hud.view", [] { hr::NextCameraView(hr::Runtime::Get()); });
    hr::Dashboard& dashboard = hud.AddComponent<hr::Dashboard>();
    // On dark plates, readable over the trailer's white.
    dashboard.speedometer =
        &ui::PlainLabel(ui::Panel(hud, "Speedometer", "StatusPlate"), "Reading", hr::SpeedText(0));
    // As with the speed, the first text comes from the formatting function and not from a literal,
    // so the plate starts out in that function's own form.
    dashboard.gear =
        &ui::PlainLabel(ui::Panel(hud, "Gear", "StatusPlate"), "Reading", hr::GearLetter(0, false));
}

// Built hidden and with an empty text; the controller gets both pointers to fill and show. It
// takes no BackKeyButtons, as the back key has no entry for this screen.
void BuildObjective(hr::GameObject& canvas, GameplayController& c) {
    hr::Handle<GameplayController> self(&c);
    hr::GameObject& screen = ui::Panel(canvas, "ObjectiveScreen", "ObjectivePanel");
    screen.SetActive(false);
    c.ObjectiveScreen = &screen;
    c.ObjectiveText = &ui::Label(screen, "ObjectiveText", "");
    // OK starts hidden while Skip stays active, so when the screen opens Skip is the button on
    // show until OK is activated.
    ControllerButton(screen, "OK_Btn", "objective.ok", self,
                     [](GameplayController& g) { g.HideObjective(); })
        .gameObject()
        .SetActive(false);
    ControllerButton(screen, "Skip_Btn", "objective.skip", self,
                     [](GameplayController& g) { g.SkipObjective(); });
}

void BuildPause(hr::GameObject& canvas, GameplayController& c, BackKeyButtons& keys) {
    hr::Handle<GameplayController> self(&c);
    // What is hidden and given to the controller is the object that ui::Modal returns, so showing
    // that one object brings up the whole screen.
    hr::GameObject& screen = ui::Modal(ui::Panel(canvas, "PauseScreen", "PausePanel"));
    screen.SetActive(false);
    c.pauseScreen = &screen;
    keys.resume = &ControllerButton(screen, "ResumeBtn", "pause.resume", self,
                                    [](GameplayController& g) { g.ResumeGame(); });
    ControllerButton(screen, "ReplayBtn", "pause.restart", self,
                     [](GameplayController& g) { g.ReplayLevel(); });
    ControllerButton(screen, "MainMenuBtn", "common.menu", self,
                     [](GameplayController& g) { g.GotoMainMenu(); });
}

// Builds both ends of a level, won and lost, and leaves both hidden. The same `videoCoins` goes to
// the coin button and into the controller call, so the amount offered and the amount asked for
// cannot differ.
void BuildOutcomeScreens(hr::GameObject& canvas, GameplayController& c, int videoCoins,
                         BackKeyButtons& keys) {
    hr::Handle<GameplayController> self(&c);
    // The three actions shared by the two screens are written once, so Replay, Menu and the coins
    // video do the same after a win and after a loss.
    auto replay = [](GameplayController& g) { g.ReplayLevel(); };
    auto menu = [](GameplayController& g) { g.GotoMainMenu(); };
    auto coinsVideo = [videoCoins](GameplayController& g) { g.WatchVideoGetCoins(videoCoins); };

    hr::GameObject& complete =
        ui::Modal(ui::Panel(canvas, "LevelCompleteScreen", "LevelCompletePanel"));
    complete.SetActive(false);
    c.levelCompleteScreen = &complete;
    ui::Label(complete, "Title", "complete.title");
    c.starsText = &ui::Label(complete, "Stars", "");
    hr::Text& counterText = ui::PlainLabel(complete, "CoinCounter", "0");
    // The counter, its animator and its sound all go on the text's own object, so they are
    // switched on and off together with the number.
    hr::GameObject& counter = counterText.gameObject();
    counter.AddComponent<DelayedCounter>();
    counter.AddComponent<hr::Animator>();
    counter.AddComponent<hr::AudioSource>().clip = hr::Assets::GetClip("CoinCount");
    c.parkingReport = &ui::Label(complete, "ParkingReport", "");
    c.parTimeText = &ui::Label(complete, "ParTime", "");
    c.starsNeededText = &ui::Label(complete, "StarsNeeded", "");
    ControllerButton(complete, "Next", "complete.next", self,
                     [](GameplayController& g) { g.Next(); });
    ControllerButton(complete, "ReplayBtn", "common.replay", self, replay);
    keys.completeMenu = &ControllerButton(complete, "MainMenuBtn", "common.menu", self, menu);
    ControllerButton(complete, "DoubleCoinsBtn", "complete.doubleCoins", self,
                     [](GameplayController& g) { g.DoubleCoins(); });
    // This button takes a bare function and does not go through ControllerButton, so the check
    // that the controller still lives is made here, and again on the failed screen.
    ui::CoinGainButton(complete, "CoinsVideoBtn", videoCoins, [self, coinsVideo] {
        if (self) coinsVideo(*self);
    });

    hr::GameObject& failed = ui::Modal(ui::Panel(canvas, "LevelFailedScreen", "LevelFailedPanel"));
    failed.SetActive(false);
    c.levelFailedScreen = &failed;
    ui::Label(failed, "Title", "failed.title");
    // Starts empty; unlike the report labels of the complete screen, it is not stored in a member
    // of the controller here.
    ui::Label(failed, "LevelFailReason", "");
    ControllerButton(failed, "ReplayBtn", "common.replay", self, replay);
    keys.failedMenu = &ControllerButton(failed, "MainMenuBtn", "common.menu", self, menu);
    ControllerButton(failed, "UnlockLevelBtn", "failed.unlockNext", self,
                     [](GameplayController& g) { g.CurrentLevelUnlock(); });
    ui::CoinGainButton(failed, "CoinsVideoBtn", videoCoins, [self, coinsVideo] {
        if (self) coinsVideo(*self);
    });
}

}  // namespace

// Call it once the controller's object exists, since the sounds are made its children and every
// button takes a handle to it. Returns the canvas with all screens in place.
hr::GameObject& BuildGameplayScreens(hr::Scene& scene, GameplayController& c) {
    const hr::Settings& config = hr::Runtime::Get().settings();
    // Each reason is the catalogue key of its text.
    const nlohmann::json& reasons = config.At("GameplayController.levelFailReasons");
    // An entry that is not a string still adds an empty one, so the later reasons keep their
    // index: ["a", 5, "c"] becomes "a", "", "c", and reason 2 is still "c". A setting that is not
    // an array adds nothing.
    if (reasons.is_array())
        for (const auto& r : reasons)
            c.levelFailReasons.push_back(r.is_string() ? r.get<std::string>() : "");
    // The sounds hang below the controller and not below a screen, so hiding a screen does not
    // switch its sound off.
    hr::GameObject& sounds = c.gameObject().CreateChild("Sounds");
    c.typing = &Sound(sounds, "Typing", "Typing");
    c.levelCompleteSfx = &Sound(sounds, "LevelCompleteSfx", "LevelComplete");
    c.levelFailSfx = &Sound(sounds, "LevelFailSfx", "LevelFail");

    hr::GameObject& mapCamera = scene.CreateObject("MinimapCamera");
    // Has to be set before the route guide is wired, which copies this pointer.
    c.minimap = &mapCamera.AddComponent<hr::Minimap>();
    // The way on: marks on the minimap, and an arrow over the rig once it strays.
    RouteGuide& guide = scene.CreateObject("RouteGuide").AddComponent<RouteGuide>();
    guide.minimap = c.minimap;
    hr::GameObject& arrow = guide.gameObject().CreateChild("RouteArrow");
    hr::Visual& look = arrow.AddComponent<hr::Visual>();
    look.model = hr::VisualModel::RouteArrow;
    look.colour = hr::Color::FromRgb(0xFF922B);
    // Hidden from the start; the guide gets the pointer so that it can bring the arrow up.
    arrow.SetActive(false);
    guide.arrow = &arrow;

    hr::GameObject& canvas = ui::Canvas(scene, "GameplayCanvas");
    // Lives only for this call. That is enough, since `press` below copies each pointer into a
    // handle of its own.
    BackKeyButtons keys;
    BuildHud(canvas, c, keys);
    BuildObjective(canvas, c);
    BuildPause(canvas, c, keys);
    BuildOutcomeScreens(canvas, c, config.Get("GameplayController.coinsVideoAmount", 100), keys);
    const ui::LoadingScreenParts loading = ui::LoadingScreen(canvas, c.loading);

    // The back key is the topmost screen's way out: an outcome screen's Menu, the pause
    // screen's Resume, and in the level Pause. It presses those buttons, so it is refused
    // where they are (under the ad-loading notice, a dialog, the loading screen).
    auto press = [](hr::Button* b) {
        // The handle is made when `press` is called, not when the key is hit, so the button must
        // already be built; a null taken here would leave the key without effect for good. At the
        // key press the handle is tested again, in case the button has been destroyed.
        return [h = hr::Handle<hr::Button>(b)] {
            if (h) h->Press();
        };
    };
    auto& back = canvas.AddComponent<BackKeyHandler>();
    // Pairs each screen with the button that leaves it, so both must come from the same builder; a
    // mismatched pair would press a button on a screen that is not showing.
    back.panels = {{c.pauseScreen, press(keys.resume)},
                   {c.levelCompleteScreen, press(keys.completeMenu)},
                   {c.levelFailedScreen, press(keys.failedMenu)}};
    back.onBack = press(keys.pause);
    back.loadingScreen = loading.loadingScreen;
    return canvas;
}
