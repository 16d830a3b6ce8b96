/*
 * Runs the game in an SDL window with an OpenGL 3.3 context, tied to the runtime by three hooks.
 * The input hook drains SDL's events into menus, ads and held-key state, then passes a driving
 * snapshot on; the step hook records poses; the draw hook syncs sound, draws the 3D view, menus
 * and ads, swaps and times the frame. Held keys and buttons are tracked from events, so those
 * pushed by Click, Key and the like take the same path as the player's. Close undoes Open and uses
 * the runtime to remove the hooks, so the runtime must still exist then.
 */
#include "desktop/DesktopWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "desktop/AdOverlay.h"
#include "desktop/DrivingControls.h"
#include "desktop/Fonts.h"
#include "desktop/FrameStats.h"
#include "desktop/LevelView.h"
#include "desktop/Renderer3D.h"
#include "desktop/SoundMixer.h"
#include "desktop/UiRenderer.h"
#include "desktop/WorldView.h"
#include "platform/audio/Audio.h"
#include "platform/automation/Commands.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/device/PlayerPrefs.h"
#include "platform/vehicle/KeyBindings.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControls.h"

namespace hr::desktop {

namespace {

// As near the process start as a program can note it: before main runs.
const auto kProcessStart = std::chrono::steady_clock::now();

// The scancodes of the driving keys the player bound, looked up by name again only when a
// binding changes, not every frame.
class BoundKeys {
  public:
    SDL_Scancode Of(DrivingAction action) {
        const size_t i = static_cast<size_t>(action);
        const std::string& name = KeyBindings::Get().KeyFor(action);
        // Names start empty and codes start at SDL_SCANCODE_UNKNOWN, so an action with no key name
        // stays unknown without a lookup. A name SDL does not recognise also gives that code.
        if (name != names_[i]) {
            names_[i] = name;
            codes_[i] = SDL_GetScancodeFromName(name.c_str());
        }
        return codes_[i];
    }
    /// Whether the player has made `key` one of the driving keys.
    bool Drive(SDL_Scancode key) {
        for (int a = 0; a < kDrivingActions; ++a)
            if (Of(static_cast<DrivingAction>(a)) == key) return true;
        return false;
    }

  private:
    std::array<std::string, kDrivingActions> names_;
    std::array<SDL_Scancode, kDrivingActions> codes_{};
};

// The minimap's texture: sharp enough for the inset at any window size the game opens at.
constexpr int kMinimapPixels = 320;

// Looks at the environment before SDL is started. A driver named in SDL_VIDEODRIVER passes here
// even without a display; Open then checks which driver SDL really took.
bool DisplayAvailable(std::string& why) {
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"); driver && *driver) return true;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x && *x) || (wayland && *wayland)) return true;
    why = "no display can be opened (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
}

}  // namespace

// Everything the window owns. `window` doubles as the open flag: it is set last to null in failure
// and closing paths, and the public queries test it before using SDL.
struct DesktopWindow::Impl {
    Runtime* runtime = nullptr;
    CommandRegistry* registry = nullptr;
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    ImGuiContext* imgui = nullptr;
    Fonts fonts;
    // Hook ids from Open, kept so that Close can remove exactly these hooks.
    int inputHook = 0, drawHook = 0, stepHook = 0;
    // Survives Close, so opening the window again does not register the dump part twice.
    bool dumpPartAdded = false;
    UiRenderer ui;
    AdOverlay ads;
    SoundMixer sound;
    // Held by pointer because its life must lie inside that of the OpenGL context: made after the
    // context is current, reset before it is deleted.
    std::unique_ptr<Renderer3D> world;
    View3D view;
    std::vector<DrawItem> items;
    LevelView level;
    DrivingControls driving;
    BoundKeys boundKeys;
    std::vector<SDL_GameController*> pads;
    bool rightButton = false, leftButton = false;
    std::vector<SDL_Scancode> keysDown;  // from the key events, so pushed events count too
    bool pointerInside = false;
    float pointerX = 0;
    FrameStats stats;
    std::uint64_t lastFrame = 0;
    bool firstFrameLogged = false;
    // Counts skipped frames against `drawEvery` when a script supplies the frames.
    int framesNotDrawn = 0;   // since the last frame drawn
    bool worldSetUp = false;  // the 3D renderer's set-up is all done
    double refresh = 60;
    float pixelScale = 1;                       // drawable pixels per window point
    int windowedWidth = 0, windowedHeight = 0;  // the size out of full screen, to keep

    bool Open(Runtime& rt, const WindowOptions& o, std::string& error);
    void Close();
    void Input();
    /// A key the player pressed: true when the window used it itself (full screen, a rebind).
    bool WindowKey(const SDL_KeyboardEvent& key);
    /// Tab, Enter and the arrows move and press the menus' focus; true when they did.
    bool MenuKey(const SDL_KeyboardEvent& key);
    /// The arrows and the D-pad move the focus rather than steer: no truck is driven now.
    bool MenusHaveTheArrows() const;
    void ToggleFullscreen();
    /// The size and full screen the player left the window in, kept for the next run.
    void KeepPlacement();
    void Drive();
    /// Lays the frame out and, with `draw`, draws it into the back buffer.
    void Render(bool draw = true);
    void EndFrame();
    float Width() const { return ImGui::GetIO().DisplaySize.x; }
    float Height() const { return ImGui::GetIO().DisplaySize.y; }
};

// Each stage needs the one before it: display check, SDL, window, context, ImGui, then the hooks.
// A failure fills `error` and returns before `runtime` is stored or any hook is added.
bool DesktopWindow::Impl::Open(Runtime& rt, const WindowOptions& o, std::string& error) {
    if (!DisplayAvailable(error)) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("no display can be opened (") + SDL_GetError() + ")";
        return false;
    }
    // A null driver name is turned into an empty string, since std::string cannot be built from
    // null.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // These drivers start without any display, so SDL's own success is not enough and they are
    // turned away here.
    if (driver == "offscreen" || driver == "dummy") {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
        error = "no display can be opened (only SDL's " + driver + " video driver is there)";
        return false;
    }
    // SDL reads these attributes when it creates the window and context, so they have to be set
    // beforehand.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    WindowOptions placed = o;
    // The full-screen key serves as the sign that a placement was saved earlier. The clamps keep a
    // damaged or extreme saved size within what a window can be opened at.
    if (o.rememberPlacement && PlayerPrefs::HasKey("window.fullscreen")) {
        placed.width = std::clamp(PlayerPrefs::GetInt("window.width", o.width), 160, 16384);
        placed.height = std::clamp(PlayerPrefs::GetInt("window.height", o.height), 120, 16384);
        placed.fullscreen = PlayerPrefs::GetInt("window.fullscreen", 0) != 0;
    }
    if (placed.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Remembered even when the window opens in full screen, so that leaving it has a size to
    // return to.
    windowedWidth = placed.width;
    windowedHeight = placed.height;
    window = SDL_CreateWindow("Haul Route", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              placed.width, placed.height, flags);
    if (window) gl = SDL_GL_CreateContext(window);
    // One branch handles both failures. The SDL error is read first, because the clean-up calls
    // after it could replace the text.
    if (!window || !gl) {
        error = std::string("no OpenGL 3.3 window can be opened (") + SDL_GetError() + ")";
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
        return false;
    }
    SDL_GL_MakeCurrent(window, gl);
    // Asks for a swap that waits for the display; EndFrame makes up the wait where the driver does
    // not honour this.
    SDL_GL_SetSwapInterval(1);
    // When the display reports no rate, the default of 60 stays in force.
    if (SDL_DisplayMode mode; SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
        refresh = mode.refresh_rate;

    IMGUI_CHECKVERSION();
    imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files into the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    fonts.Load();
    ImGui_ImplSDL2_InitForOpenGL(window, gl);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    // Built only now because the OpenGL context has to be current.
    world = std::make_unique<Renderer3D>();

    runtime = &rt;
    options = o;
    // A missing sound device is logged and the window opens all the same.
    if (std::string why; !sound.Open(why)) Log::Info("Window: no sound device (" + why + ")");
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // The size is in window points, the same unit as SDL's mouse coordinates, not in drawable
    // pixels.
    Device::Get().SetScreenSize(w, h);
    Device::Get().SetOpensUrls(true);
    // The hooks capture `this`, so they must be removed before the Impl is destroyed; Close does
    // that.
    inputHook = rt.AddHook(FramePhase::Input, [this](double) { Input(); });
    // The keys and the controller, read in the input hook, drive in the frame's input stage.
    VehicleInput::Of(rt).Add(driving, ControlRank::Player);
    stepHook =
        rt.AddHook(FixedStepStage::Contacts, [this](double) { level.RecordPoses(*runtime); });
    drawHook = rt.AddHook(FramePhase::Draw, [this](double) {
        sound.Sync(*runtime);
        // The first frame is always drawn; with a script's frames, then one in `drawEvery`.
        if (firstFrameLogged && !options.realTime && ++framesNotDrawn < options.drawEvery) {
            // The layout still runs, so menu rectangles stay current for presses. With `drawEvery`
            // at 3, two frames are laid out and the third is drawn. No swap or EndFrame happens
            // here, so the next drawn frame's time includes the skipped ones.
            Render(false);
            return;
        }
        framesNotDrawn = 0;
        Render();
        // The swap comes before EndFrame so that the time spent waiting for the display is part of
        // the measured frame.
        SDL_GL_SwapWindow(window);
        EndFrame();
    });
    // `registry` is null unless AddCommands ran before Open, and then the dump simply has no
    // render part.
    if (registry && !dumpPartAdded) {
        dumpPartAdded = true;
        registry->AddDumpPart("render", [this]() -> nlohmann::ordered_json {
            // The part stays registered after the window closes and reports null from then on.
            if (!window) return nullptr;
            int dw = 0, dh = 0;
            SDL_GL_GetDrawableSize(window, &dw, &dh);
            // Rounded for reading: 59.94 frames a second becomes 59.9, and 16.667 ms becomes
            // 16.67.
            return {{"width", dw},
                    {"height", dh},
                    {"fps", std::round(stats.Fps() * 10) / 10},
                    {"frameMsP99", std::round(stats.PercentileMs(99) * 100) / 100}};
        });
    }
    // Starts the frame timer here, so EndFrame's first difference runs from the end of Open and
    // not from the counter's own zero.
    lastFrame = SDL_GetPerformanceCounter();
    Log::Info("Window: " + std::to_string(w) + "x" + std::to_string(h) + " (" + driver + ", " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ")");
    return true;
}

// Takes things down in reverse dependency order. A second call returns at once because `window` is
// null, which lets the destructor call it after an explicit Close.
void DesktopWindow::Impl::Close() {
    if (!window) return;
    if (runtime) {
        // Reads the full-screen flag from the live window, so it has to run before the window is
        // destroyed.
        KeepPlacement();
        runtime->RemoveHook(inputHook);
        if (auto* input = runtime->FindService<VehicleInput>()) input->Remove(driving);
        runtime->RemoveHook(drawHook);
        runtime->RemoveHook(stepHook);
    }
    sound.Close();
    // Controllers are closed while SDL's controller subsystem is still running; it is shut down at
    // the very end.
    for (SDL_GameController* pad : pads)
        SDL_GameControllerClose(pad);
    pads.clear();
    // The renderer and then ImGui's OpenGL backend go first, while the context that holds their
    // resources still exists.
    world.reset();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(imgui);
    imgui = nullptr;
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    gl = nullptr;
    window = nullptr;
    runtime = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

// Empties the whole event queue once a frame, then samples the driving state. A press and release
// within one frame therefore both reach the menus, while Drive sees only the final held state.
void DesktopWindow::Impl::Input() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        switch (e.type) {
            case SDL_QUIT:
                runtime->Quit();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    Device::Get().SetScreenSize(e.window.data1, e.window.data2);
                    // Sizes reported in full screen are the display's and are not kept as the
                    // windowed size.
                    if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP)) {
                        windowedWidth = e.window.data1;
                        windowedHeight = e.window.data2;
                    }
                }
                if (e.window.event == SDL_WINDOWEVENT_LEAVE) pointerInside = false;
                // Keys and buttons let go while the window is away are let go here.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    keysDown.clear();
                    leftButton = rightButton = false;
                }
                // The player turned away: the game hears of it (a level pauses itself).
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                    e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                    runtime->SetApplicationFocused(false);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED)
                    runtime->SetApplicationFocused(true);
                break;
            case SDL_KEYDOWN:
                // The window has first claim on a key, then the menus. A key either of them used
                // stops here and is not added to `keysDown`, so an arrow that moved the focus does
                // not steer as well.
                if (WindowKey(e.key) || MenuKey(e.key)) break;
                // Repeats are ignored, so holding Escape counts as one press of the back key.
                if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) Device::Get().PressBackKey();
                // C is the camera key, unless the player has made it a driving key.
                if (e.key.keysym.scancode == SDL_SCANCODE_C && !e.key.repeat &&
                    !boundKeys.Drive(SDL_SCANCODE_C))
                    NextCameraView(*runtime);
                // SDL repeats key-down events while a key is held; the search keeps each scancode
                // in the list once.
                if (std::find(keysDown.begin(), keysDown.end(), e.key.keysym.scancode) ==
                    keysDown.end())
                    keysDown.push_back(e.key.keysym.scancode);
                break;
            case SDL_KEYUP:
                std::erase(keysDown, e.key.keysym.scancode);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // In the added event `which` is a device index, as SDL_GameControllerOpen expects;
                // in the removed event it is an instance id.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    pads.push_back(pad);
                    Log::Info(std::string("Window: game controller ") +
                              (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                // Matched by instance id, since device indices shift as controllers come and go.
                // The handle is closed inside the predicate, just before its entry is erased.
                std::erase_if(pads, [&](SDL_GameController* pad) {
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) !=
                        e.cdevice.which)
                        return false;
                    SDL_GameControllerClose(pad);
                    return true;
                });
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                // B and Back do on a controller what Escape does on the keyboard.
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
                    e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
                    Device::Get().PressBackKey();
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_Y) NextCameraView(*runtime);
                // The click sounds only when a focused control took the press. Drive reads the
                // same button as the handbrake.
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A && ui.PressFocused())
                    sound.PlayClick(AudioListener::volume());
                // While a truck is driven and time runs, the D-pad leaves the menu focus alone.
                if (MenusHaveTheArrows()) {
                    switch (e.cbutton.button) {
                        case SDL_CONTROLLER_BUTTON_DPAD_UP:
                            ui.FocusToward(0, -1);
                            break;
                        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
                            ui.FocusToward(0, 1);
                            break;
                        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
                            ui.FocusToward(-1, 0);
                            break;
                        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
                            ui.FocusToward(1, 0);
                            break;
                        default:
                            break;
                    }
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // A mouse press puts away the focus used by keys and controller, before the press
                // itself is handled.
                ui.HideFocus();
                if (e.button.button == SDL_BUTTON_RIGHT) rightButton = true;
                // Recorded whoever takes the press; Drive later drops the button if an ad or a
                // menu control has it.
                if (e.button.button == SDL_BUTTON_LEFT) leftButton = true;
                // Ads lie on top, so they are asked first and the menus get only a press that no
                // ad took.
                if (e.button.button == SDL_BUTTON_LEFT &&
                    !ads.Press(*runtime, static_cast<float>(e.button.x),
                               static_cast<float>(e.button.y)))
                    ui.PointerDown(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_RIGHT) rightButton = false;
                if (e.button.button == SDL_BUTTON_LEFT) leftButton = false;
                // PointerUp tells whether the release completed a press on a control, and only
                // then is there a click sound.
                if (e.button.button == SDL_BUTTON_LEFT &&
                    ui.PointerUp(static_cast<float>(e.button.x), static_cast<float>(e.button.y)))
                    sound.PlayClick(AudioListener::volume());
                break;
            case SDL_MOUSEMOTION:
                // Motion is what marks the pointer as inside; the window's leave event clears the
                // mark.
                pointerInside = true;
                pointerX = static_cast<float>(e.motion.x);
                ui.PointerMove(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                break;
            case SDL_MOUSEWHEEL:
                // Where the pointer stood when the wheel turned (SDL 2.26 carries it along).
                ui.Wheel(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY),
                         static_cast<float>(e.wheel.y - e.wheel.x));
                break;
            default:
                break;
        }
    }
    // Covering() reflects the last draw, so an ad closed by a press in this loop still blocks the
    // menus until the next one.
    ui.SetBlocked(ads.Covering());
    // Comes after the loop so that the snapshot holds the state left by every event of this frame.
    Drive();
}

// Handles rebinding first and the full-screen keys second, so while settings waits for a key, F11
// becomes a binding instead of switching the screen.
bool DesktopWindow::Impl::WindowKey(const SDL_KeyboardEvent& key) {
    // Without this, holding F11 would flip the window back and forth.
    if (key.repeat) return false;
    KeyBindings& bindings = KeyBindings::Get();
    if (const std::optional<DrivingAction> action = bindings.Listening()) {
        // Settings waits for a key: Escape gives up, any other key is the new one.
        if (key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
            bindings.StopListening();
            return true;
        }
        // Bindings are stored by name, so a key SDL has no name for cannot be bound; it falls
        // through and the listening goes on.
        if (const char* name = SDL_GetScancodeName(key.keysym.scancode); name && *name) {
            bindings.Bind(*action, name);
            return true;
        }
    }
    // The held Alt is read from the key events too, so that pushed events count.
    auto held = [&](SDL_Scancode s) {
        return std::find(keysDown.begin(), keysDown.end(), s) != keysDown.end();
    };
    const bool alt =
        (key.keysym.mod & KMOD_ALT) || held(SDL_SCANCODE_LALT) || held(SDL_SCANCODE_RALT);
    const bool altEnter = alt && (key.keysym.scancode == SDL_SCANCODE_RETURN ||
                                  key.keysym.scancode == SDL_SCANCODE_KP_ENTER);
    if (key.keysym.scancode == SDL_SCANCODE_F11 || altEnter) {
        ToggleFullscreen();
        return true;
    }
    return false;
}

// Tab is always taken. Enter is taken only when a focused control accepts it, and the arrows only
// while the menus own them; otherwise false lets the key go on to Input's own handling.
bool DesktopWindow::Impl::MenuKey(const SDL_KeyboardEvent& key) {
    auto held = [&](SDL_Scancode s) {
        return std::find(keysDown.begin(), keysDown.end(), s) != keysDown.end();
    };
    switch (key.keysym.scancode) {
        case SDL_SCANCODE_TAB: {
            const bool shift = (key.keysym.mod & KMOD_SHIFT) || held(SDL_SCANCODE_LSHIFT) ||
                               held(SDL_SCANCODE_RSHIFT);
            ui.FocusNext(shift ? -1 : 1);
            return true;
        }
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            // A held Enter presses once; its repeats are passed on as unused.
            if (key.repeat || !ui.PressFocused()) return false;
            sound.PlayClick(AudioListener::volume());
            return true;
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_RIGHT: {
            if (!MenusHaveTheArrows()) return false;
            const SDL_Scancode s = key.keysym.scancode;
            // One axis is -1 or 1 and the other 0, with y growing downwards, so Up is (0, -1).
            ui.FocusToward(s == SDL_SCANCODE_LEFT    ? -1.0f
                           : s == SDL_SCANCODE_RIGHT ? 1.0f
                                                     : 0.0f,
                           s == SDL_SCANCODE_UP     ? -1.0f
                           : s == SDL_SCANCODE_DOWN ? 1.0f
                                                    : 0.0f);
            return true;
        }
        default:
            return false;
    }
}

bool DesktopWindow::Impl::MenusHaveTheArrows() const {
    // A time scale of 0 is a paused game, so the arrows work in a pause menu even though the truck
    // is still in the scene.
    return Time::TimeScale() == 0 || runtime->FindObjectsOfType<VehicleController>().empty();
}

void DesktopWindow::Impl::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // The desktop kind of full screen covers the display without changing its mode; 0 goes back to
    // a window. On failure nothing is saved.
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        Log::Error(std::string("Window: full screen cannot be changed (") + SDL_GetError() + ")");
        return;
    }
    // Out of full screen, the window takes back the size it had before.
    if (full) SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    Log::Info(full ? "Window: windowed" : "Window: full screen");
    // Saved at each switch, so the choice does not depend on a later orderly Close.
    KeepPlacement();
}

void DesktopWindow::Impl::KeepPlacement() {
    // Without the option neither this method nor Open touches the stored placement.
    if (!options.rememberPlacement) return;
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // Written even when 0, because Open takes the key's presence as the sign of a saved placement.
    PlayerPrefs::SetInt("window.fullscreen", full ? 1 : 0);
    // The windowed size is the one to come back to, also from full screen.
    PlayerPrefs::SetInt("window.width", windowedWidth);
    PlayerPrefs::SetInt("window.height", windowedHeight);
    PlayerPrefs::Save();
}

// Builds a fresh snapshot each frame from keys, controllers and pointer, then lets `driving` apply
// it. Nothing carries over, so a released control is gone by the next call.
void DesktopWindow::Impl::Drive() {
    DrivingInput in;
    auto key = [&](SDL_Scancode arrow, DrivingAction action) {
        const SDL_Scancode bound = boundKeys.Of(action);
        // The fixed arrow and the bound key both work, whichever is held; the second search is
        // skipped for an action without a known key.
        return std::find(keysDown.begin(), keysDown.end(), arrow) != keysDown.end() ||
               (bound != SDL_SCANCODE_UNKNOWN &&
                std::find(keysDown.begin(), keysDown.end(), bound) != keysDown.end());
    };
    in.up = key(SDL_SCANCODE_UP, DrivingAction::Throttle);
    in.down = key(SDL_SCANCODE_DOWN, DrivingAction::Brake);
    in.left = key(SDL_SCANCODE_LEFT, DrivingAction::Left);
    in.right = key(SDL_SCANCODE_RIGHT, DrivingAction::Right);
    in.handbrake = key(SDL_SCANCODE_UNKNOWN, DrivingAction::Handbrake);
    auto axis = [](SDL_GameController* pad, SDL_GameControllerAxis a) {
        // SDL's axes are 16-bit, so a fully pulled trigger gives 1 and a stick hard left gives
        // just past -1.
        return static_cast<float>(SDL_GameControllerGetAxis(pad, a)) / 32767.0f;
    };
    for (SDL_GameController* pad : pads) {
        // With several controllers the strongest pull wins, so an idle one does not cancel
        // another.
        in.padThrottle = std::max(in.padThrottle, axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        in.padBrake = std::max(in.padBrake, axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        const float steer = axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        // Compared by size and kept with its sign: 0.2 on one stick and -0.7 on another steer at
        // -0.7.
        if (std::fabs(steer) > std::fabs(in.padSteer)) in.padSteer = steer;
        in.padHandbrake =
            in.padHandbrake || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A);
    }
    in.pointerInside = pointerInside;
    in.pointerX = pointerX;
    in.width = Width();
    in.held = ads.Covering() ? nullptr : ui.Held();
    // The mouse buttons reach the driving only when neither an ad nor a menu control has the
    // pointer, so pressing an on-screen button does not also act as a driving button.
    const bool free = !ads.Covering() && !in.held;
    in.leftButton = free && leftButton;
    in.rightButton = free && rightButton;
    driving.Apply(*runtime, in);
}

// Lays out and paints in the order background 3D, menus, hitch gauge, ads. With `draw` false the
// ImGui frame is still opened and closed, but no 3D and no draw data are sent to OpenGL.
void DesktopWindow::Impl::Render(bool draw) {
    // Characters the last frame could not draw join the atlas before this one.
    if (fonts.Grow()) {
        // The uploaded texture still shows the old atlas, so it is dropped and made again before
        // the new frame uses it.
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    const ImGuiIO& io = ImGui::GetIO();
    // Points times scale gives pixels: 1280 points at a scale of 2 need a viewport 2560 wide.
    const int pw = static_cast<int>(io.DisplaySize.x * io.DisplayFramebufferScale.x);
    const int ph = static_cast<int>(io.DisplaySize.y * io.DisplayFramebufferScale.y);
    if (draw) glViewport(0, 0, pw, ph);
    items.clear();
    // The view and items are emptied first because the Build calls fill them afresh.
    view = View3D{};
    // The background list lies beneath everything else in ImGui, so menus drawn here stay under
    // the ads in the foreground list.
    Painter painter{ImGui::GetBackgroundDrawList(), fonts.Regular(), fonts.Bold(),
                    runtime->clock().realTime};
    painter.fonts = &fonts;
    // The branches are tried in turn: a level, then another 3D scene, then a plain clear. This
    // flag records the first case, which the gauge further down needs.
    bool drewLevel = false;
    if (!draw) {
        // Laid out only: the widgets get their rectangles, nothing reaches OpenGL.
    } else if ((drewLevel =
                    level.Build(*runtime, runtime->clock().realTime, *world, view, items))) {
        world->Draw(view, items, pw, ph);
        View3D map;
        if (level.MapView(*runtime, map, painter.minimapHeading)) {
            // The minimap reuses the items built for the main view and changes only the camera.
            const unsigned texture =
                world->DrawToTexture(map, items, kMinimapPixels, kMinimapPixels);
            // ImGui passes textures as a pointer-sized value; the OpenGL name is widened to that
            // size before the cast.
            painter.minimap = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture));
            painter.minimapMarks = LevelView::MapMarks(*runtime);
        }
    } else if (BuildWorld(*runtime, runtime->clock().realTime, view, items)) {
        world->Draw(view, items, pw, ph);
    } else {
        // With no 3D scene nothing else covers the back buffer, so it is cleared to keep earlier
        // contents from showing.
        glClearColor(0.05f, 0.07f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    ui.Draw(*runtime, painter, Width(), Height());
    if (draw && drewLevel && level.Aids().shown && level.Aids().trailer) {
        // The hitch gauge over the gear sign, while the rig backs.
        const GaugePlace gauge =
            HitchGaugePlace(static_cast<float>(Width()), static_cast<float>(Height()));
        HitchGauge(painter, gauge.centre, gauge.radius, level.Aids().hitchDegrees,
                   level.Aids().foldDegrees, kHitchWarningShare, level.Aids().warning);
    }
    Painter over{ImGui::GetForegroundDrawList(), fonts.Regular(), fonts.Bold(),
                 runtime->clock().realTime};
    over.fonts = &fonts;
    ads.Draw(*runtime, over, Width(), Height());
    // Set again because Draw may have just found that an ad opened or ended.
    ui.SetBlocked(ads.Covering());
    // Closes the frame begun by NewFrame; ImGui needs the pair even when nothing is drawn.
    ImGui::Render();
    if (draw) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void DesktopWindow::Impl::EndFrame() {
    std::uint64_t now = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    double seconds = static_cast<double>(now - lastFrame) / freq;
    // At 60 Hz a frame that took 10 ms has about 6.67 ms left, which the cast cuts to a 6 ms
    // delay. The clock is read again afterwards, since the delay may run longer.
    if (options.realTime && seconds < 1.0 / refresh) {
        // Where the swap does not wait for the display, the frame waits here.
        SDL_Delay(static_cast<Uint32>((1.0 / refresh - seconds) * 1000));
        now = SDL_GetPerformanceCounter();
        seconds = static_cast<double>(now - lastFrame) / freq;
    }
    lastFrame = now;
    // The first frame is logged against the process start and left out of the statistics, as its
    // time includes start-up work.
    if (!firstFrameLogged) {
        firstFrameLogged = true;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - kProcessStart)
                            .count();
        Log::Info("Window: first frame drawn " + std::to_string(ms) + " ms after start");
    } else {
        stats.Add(seconds * 1000);
        // Once the first frame is up, the 3D view's set-up goes on a piece a frame, so the
        // first frame does not wait for it (software OpenGL compiles a program in tens of
        // milliseconds) and neither does the first screen that draws in 3D.
        if (!worldSetUp) worldSetUp = !world->SetUpStep();
    }
    // Held between 1 and 100 ms, so a two-second stall advances the game by a tenth of a second.
    // Frames driven by a script keep the step set elsewhere.
    if (options.realTime) runtime->clock().frameSeconds = std::clamp(seconds, 0.001, 0.1);
}

DesktopWindow::DesktopWindow() : impl_(std::make_unique<Impl>()) {}

DesktopWindow::~DesktopWindow() {
    // Impl has no destructor of its own that releases SDL, so closing happens here, while its
    // members are still alive.
    impl_->Close();
}

// Call before Open if the dump should have its render part. The command captures `this`, so it
// must not be run once the window object is gone.
void DesktopWindow::AddCommands(CommandRegistry& registry) {
    impl_->registry = &registry;
    // The first function checks the arguments, an empty string meaning they are fine; the second
    // can then use the single argument directly.
    registry.Add("screenshot", {[](const ScriptLine& l) -> std::string {
                                    return l.args.size() == 1 ? "" : "expected one file name";
                                },
                                [this](Runtime&, const ScriptLine& l) {
                                    std::string error;
                                    if (Screenshot(l.args[0], error)) return CommandResult::Ok();
                                    return CommandResult::Fail(error);
                                },
                                "screenshot FILE"});
}

bool DesktopWindow::Open(Runtime& runtime, const WindowOptions& options, std::string& error) {
    return impl_->Open(runtime, options, error);
}

void DesktopWindow::Close() {
    impl_->Close();
}

bool DesktopWindow::Fullscreen() const {
    // The full-screen constant has more than one bit; any of them set counts as full screen.
    return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool DesktopWindow::IsOpen() const {
    return impl_->window != nullptr;
}

// Counts drawable pixels, which on a high-density display exceed the points Impl::Width() returns;
// 0 while closed.
int DesktopWindow::Width() const {
    int w = 0, h = 0;
    if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return w;
}

int DesktopWindow::Height() const {
    int w = 0, h = 0;
    if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return h;
}

bool DesktopWindow::Screenshot(const std::string& path, std::string& error) {
    if (!impl_->window) {
        error = "no window is open (the game runs headless)";
        return false;
    }
    // Draws a new frame and reads it before any swap, because the back buffer's contents are
    // undefined after one.
    impl_->Render();
    const int w = Width(), h = Height();
    // The cast makes the product size_t from the first factor on, so a large window cannot
    // overflow int.
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows run bottom-up; a PNG's top-down. The screen has no transparency.
    std::vector<unsigned char> rows(pixels.size());
    // With 720 rows, output row 0 is copied from row 719 of what OpenGL returned.
    for (int y = 0; y < h; ++y)
        std::copy_n(&pixels[static_cast<size_t>(h - 1 - y) * w * 4], static_cast<size_t>(w) * 4,
                    &rows[static_cast<size_t>(y) * w * 4]);
    // Alpha is the fourth byte of each pixel, at 3, 7, 11 and so on.
    for (size_t i = 3; i < rows.size(); i += 4)
        rows[i] = 255;
    if (!stbi_write_png(path.c_str(), w, h, 4, rows.data(), w * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

std::optional<UiRect> DesktopWindow::DrawnRect(const GameObject& object) const {
    return impl_->ui.DrawnRect(object);
}

const GameObject* DesktopWindow::Hovered() const {
    return impl_->ui.Hovered();
}

std::u32string DesktopWindow::FontLacks(const std::string& text) const {
    return impl_->fonts.Lacking(text);
}

// The reference points into the Impl and is good for as long as this object lives.
const SoundMixer& DesktopWindow::Sound() const {
    return impl_->sound;
}

std::vector<UiRect> DesktopWindow::AdSlots() const {
    return impl_->ads.Slots();
}

void DesktopWindow::Resize(int width, int height) {
    // Only asks for the size; the stored screen size follows when Input handles the resulting
    // event.
    if (impl_->window) SDL_SetWindowSize(impl_->window, width, height);
}

// The motion comes first so that the pointer stands at the spot before the press. All three events
// are queued and take effect at the next Input, where press and release are both over before Drive
// looks, so a click does not drive.
void DesktopWindow::Click(float x, float y) {
    Pointer(x, y, {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP});
}

// Leaves the button held across frames until a matching PointerUp.
void DesktopWindow::PointerDown(float x, float y) {
    Pointer(x, y, {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN});
}

void DesktopWindow::PointerUp(float x, float y) {
    Pointer(x, y, {SDL_MOUSEMOTION, SDL_MOUSEBUTTONUP});
}

void DesktopWindow::Wheel(float x, float y, int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SDL_GetWindowID(impl_->window);
    // Positive notches turn the wheel away from the user, as SDL counts them.
    e.wheel.y = notches;
    e.wheel.mouseX = static_cast<Sint32>(x);
    e.wheel.mouseY = static_cast<Sint32>(y);
    SDL_PushEvent(&e);
}

// `name` is an SDL scancode name such as "Left" or "F11". The modifier field stays empty, so a
// combination like Alt+Enter works by sending the Alt key down first, which `keysDown` then
// remembers.
void DesktopWindow::Key(const std::string& name, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(impl_->window);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_GetScancodeFromName(name.c_str());
    e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
    SDL_PushEvent(&e);
}

// Sends the same event a real change of focus does, so losing it also releases held keys and
// buttons and tells the runtime.
void DesktopWindow::Focus(bool focused) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(impl_->window);
    e.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

// Queues one event for each type in the order given. Any type other than motion is filled in as a
// left-button event.
void DesktopWindow::Pointer(float x, float y, std::initializer_list<unsigned> events) {
    for (Uint32 type : events) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(impl_->window);
            // SDL's event fields are whole numbers, so a fractional position is cut: 10.9 becomes
            // 10.
            e.motion.x = static_cast<int>(x);
            e.motion.y = static_cast<int>(y);
        } else {
            e.button.windowID = SDL_GetWindowID(impl_->window);
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<int>(x);
            e.button.y = static_cast<int>(y);
        }
        SDL_PushEvent(&e);
    }
}

}  // namespace hr::desktop
