#pragma once
// The runtime: scenes, objects, the frame, clocks, routines, delayed calls and per-runtime
// services. One runtime is current at a time; class-wide accessors (Time, Instance handles,
// services) reach it, so a test can boot a fresh runtime and tear it down.
//
// The frame (Frame()), in this order:
//   1. Input: the clocks advance; input hooks (back key, reachability, automation, the window's
//      keys and pointer), pause and resume notices, tickers (SDK sandboxes), posted main-thread
//      calls. While the application is paused the frame ends here (after the draw hooks of step
//      6 and the deferred destroys of step 7): game time stands still.
//   2. A finished scene load switches scenes: the old scene's objects are destroyed, survivors
//      stay, the new scene's objects get their creation steps and enable notices. A load asked
//      for during the switch waits for the next frame.
//   3. Controls: the controls hooks merge what every input scheme holds this frame into the
//      records the fixed steps read, so whatever the player pressed in step 1 acts in this
//      frame's first fixed step.
//   4. Fixed steps of `physics.fixedStepSeconds` game seconds (default 1/60): as many as the
//      scaled clock owes (none at time scale 0; at most kMaxFixedSteps, whole steps beyond
//      that are dropped). Each step: Start for every component whose enable notice came
//      before it, FixedUpdate, the fixed-step hooks by stage (Physics, then AfterPhysics, then
//      Contacts: the contacts buffered during the step are delivered), then the destroys
//      asked for during the step take effect, so the next step never sees what they removed.
//      What is left of the scaled clock is the interpolation fraction for drawing.
//   5. Start for every component whose enable notice came before it (also those made by an
//      earlier Start), Update, routines whose waits are over, delayed calls that are due,
//      LateUpdate, then the tween hooks.
//   6. Draw hooks (desktop only).
//   7. Deferred destroys take effect (those asked for outside a fixed step).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/AsyncOperation.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Services.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"

namespace hr {

struct RuntimeOptions {
    std::string dataDir;  ///< the persistent data directory (created if missing)
    Settings settings;
    double frameSeconds = 1.0 / 60.0;
};

using SceneBuilder = std::function<void(Scene&)>;

/// The once-a-frame hook phases, in frame order.
enum class FramePhase { Input, Controls, Tweens, Draw };
inline constexpr int kFramePhaseCount = static_cast<int>(FramePhase::Draw) + 1;
/// The stages of one fixed step, in the order their hooks run: the bodies move, then what
/// drives them reads where they went (vehicles, wheels), then the step's contacts are told.
enum class FixedStepStage { Physics, AfterPhysics, Contacts };

class Runtime : public ServiceOwner<Runtime> {
  public:
    static constexpr int kMaxFixedSteps = 8;

    explicit Runtime(RuntimeOptions options);
    /// Destroys every scene (with disable and destroy notices), then the services.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The current runtime, or null.
    static Runtime* Current() { return current_; }
    /// The current runtime; throws std::logic_error when there is none.
    static Runtime& Get() {
        if (!current_) [[unlikely]]
            NoRuntime();
        return *current_;
    }

    // --- the frame -------------------------------------------------------------------------
    /// Runs one frame of `frameSeconds` real time (see the order above).
    void Frame();
    void RunFrames(int count);
    /// Runs frames until `seconds` of real time have passed (rounded to whole frames).
    void RunSeconds(double seconds);
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    /// Bounds the run to `realSeconds`: a frame that would end later does not run; the
    /// runtime quits instead, and TimeLimitReached() says why.
    void SetTimeLimit(double realSeconds) { timeLimit_ = realSeconds; }
    bool TimeLimitReached() const { return timeLimitReached_; }

    Clock& clock() { return clock_; }
    const Settings& settings() const { return options_.settings; }
    const std::string& dataDir() const { return options_.dataDir; }

    // --- scenes ----------------------------------------------------------------------------
    /// Appends a scene to the build list; its index is the list's length before the call.
    void RegisterScene(std::string name, SceneBuilder builder);
    int SceneCountInBuild() const;
    /// The build index of `name`, or -1.
    int SceneIndex(std::string_view name) const;
    /// Loads a scene at the start of the next frame. An unknown name or index logs an error
    /// and changes nothing (false).
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    /// Loads a scene over `sceneLoadSeconds` of real time; null (after an error line) when the
    /// scene is unknown.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    /// The scene most recently switched to (an empty scene before the first load).
    Scene& ActiveScene() { return *active_; }
    /// How many scene switches this runtime has made: rises as each old scene goes, so state
    /// kept for one scene (the controls record) can tell it belongs to an earlier one.
    std::uint64_t SceneSwitches() const { return sceneSwitches_; }
    /// The scene that holds the objects that survive scene changes.
    Scene& Survivors() { return *survivors_; }
    /// Marks the object's root to survive scene changes.
    void DontDestroyOnLoad(GameObject& object);

    /// Creates a root object in the active scene.
    GameObject& CreateObject(std::string name);

    /// The first active component of type T in the loaded scenes, or null.
    template <class T>
    T* FindObjectOfType() const {
        for (const Scene* s : {active_.get(), survivors_.get()})
            for (const auto& root : s->roots())
                if (T* t = root->GetComponentInChildren<T>(false)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (const Scene* s : {active_.get(), survivors_.get()})
            for (const auto& root : s->roots())
                root->GetComponentsInChildren<T>(out, false);
        return out;
    }
    /// The object named by `path` for automation: names joined by '/', from a root of the
    /// active scene or of the survivors; a path without '/' names the first object of that
    /// name in hierarchy order, active ones first.
    GameObject* FindObject(std::string_view path) const;

    // --- lifetime --------------------------------------------------------------------------
    /// Destroys at the end of the frame.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    /// Destroys now, with disable and destroy notices.
    void DestroyImmediate(GameObject& object);
    /// Rises whenever an object changes parent, so readers that cache who is above whom (the
    /// physics world's bodies and their colliders) can tell when to look again.
    std::uint64_t HierarchyVersion() const { return hierarchyVersion_; }
    /// True when the component, its object or an ancestor waits for a deferred destroy or is
    /// being destroyed: such a component is no longer told of contacts.
    bool DestroyPending(const Component& component) const;
    bool DestroyPending(const GameObject& object) const;

    // --- the application -------------------------------------------------------------------
    /// The application goes to the background (true) or returns (false); components get their
    /// pause notice at the start of the next frame.
    void SetApplicationPaused(bool paused);
    bool ApplicationPaused() const { return paused_; }
    /// The application's window loses the player's attention (false: another window took the
    /// focus, or it was minimised) or gets it back (true). The game keeps running; components
    /// get their focus notice at the start of the next frame, after any pause notice before it.
    void SetApplicationFocused(bool focused);
    bool ApplicationFocused() const { return focused_; }

    // --- hooks and main-thread calls -------------------------------------------------------
    /// Runs `hook` every frame in `phase`; the argument is the frame's real seconds.
    int AddHook(FramePhase phase, std::function<void(double)> hook);
    /// Runs `hook` in every fixed step at `stage`, after the components' FixedUpdate; the
    /// argument is the step's game seconds. Hooks of one stage run in the order they were added.
    int AddHook(FixedStepStage stage, std::function<void(double)> hook);
    void RemoveHook(int id);
    /// Runs `call` on the main thread at the next frame's input step while not paused.
    void Post(std::function<void()> call);

    /// Runs `fn` guarded: an exception is logged as one error line naming the object and
    /// component (or `what` when `component` is null) and the game goes on.
    void Guard(const Component* component, std::string_view what, const std::function<void()>& fn);

    // --- per-runtime services: Service<T>(), FindService<T>(), SetService<T>() (Services.h);
    // they die with the runtime, newest first, after the scenes' services.

    /// The number of running routines (for diagnostics and benchmarks).
    int RoutineCount() const;

  private:
    // The implementation is split by job: Runtime.cpp (making and ending, guarded calls),
    // RuntimeFrame.cpp (the frame's steps, fixed steps, starts, hooks, pause notices),
    // RuntimeLifetime.cpp (creation steps, notices, destroys), RuntimeScenes.cpp (the build
    // list, loads, finding objects), RuntimeRoutines.cpp and RuntimeInvokes.cpp. Their
    // bookkeeping (component lists, start queue, routines, delayed calls, timers, hooks, loads,
    // deferred destroys) is `State`, in RuntimeState.h, which only they include.
    friend class GameObject;
    friend class Component;
    struct State;
    struct RoutineEntry;
    struct InvokeEntry;
    struct AppNotice;
    enum ComponentList : int;

    inline static Runtime* current_ = nullptr;
    [[noreturn]] static void NoRuntime();

    // Called by Component: routines and delayed calls.
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(Component& owner, RoutineHandle handle);
    void StopAllRoutines(Component& owner);
    void AddInvoke(Component& owner, std::function<void()> action, double delay, double rate);
    void CancelInvoke(Component& owner);
    // Called by GameObject and Component: the component lifecycle.
    void OnComponentAttached(Component& c);
    void ActivateTree(GameObject& root);    // creation steps and enable notices
    void DeactivateTree(GameObject& root);  // disable notices, routines stop
    void NotifyEnable(Component& c);
    void NotifyDisable(Component& c);

    // The runtime's own steps (RuntimeState.h says what they keep).
    void DestroyComponentNow(Component& c);
    void DestroyObjectNow(GameObject& object);
    bool Building(const GameObject& o) const;
    int AddHookAt(int slot, std::function<void(double)> hook);
    void RunHooks(int slot, double seconds);
    void ProcessSceneLoads();
    void SwitchTo(int index);
    void RunFixedSteps();
    void RunStarts();
    void RunRoutines();
    void RunInvokes();
    /// Carries out the destroys asked for since the queues had the given lengths (the earlier
    /// ones wait), and those their notices ask for.
    void RunDestroys(size_t fromComponent = 0, size_t fromObject = 0);
    void DeliverAppNotice(AppNotice notice);
    void Drive(RoutineEntry& entry);
    void Schedule(RoutineEntry& entry);
    void SweepRoutinesAndInvokes();
    static bool WaitOver(const Routine::promise_type& p, const Clock& clock);
    void DestroyEntry(RoutineEntry& entry);
    void KillRoutine(RoutineEntry& entry);
    RoutineEntry* FindRoutine(std::uint64_t id);
    InvokeEntry* FindInvoke(std::uint64_t id);
    std::shared_ptr<AsyncOperation> QueueLoad(int index, bool async);
    void Enlist(Component& c);
    void Delist(Component& c);
    void CompactLists();
    template <class F>
    void ForEachIn(ComponentList list, F&& f);

    // What the contract above reads.
    RuntimeOptions options_;
    Clock clock_;
    Runtime* previous_ = nullptr;
    bool quitRequested_ = false;
    std::optional<double> timeLimit_;
    bool timeLimitReached_ = false;
    std::uint64_t hierarchyVersion_ = 0;
    std::uint64_t sceneSwitches_ = 0;
    bool paused_ = false;
    bool focused_ = true;
    std::unique_ptr<State> state_;  // outlives the scenes: their ends still reach it
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> survivors_;
};

/// Shorthands for the current runtime.
inline void Destroy(GameObject& object) {
    Runtime::Get().Destroy(object);
}
inline void Destroy(Component& component) {
    Runtime::Get().Destroy(component);
}
inline void DontDestroyOnLoad(GameObject& object) {
    Runtime::Get().DontDestroyOnLoad(object);
}
template <class T>
T* FindObjectOfType() {
    return Runtime::Get().FindObjectOfType<T>();
}

}  // namespace hr
