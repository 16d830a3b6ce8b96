#include "platform/core/Runtime.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "platform/core/Log.h"

namespace hr {

namespace {
Runtime* g_current = nullptr;
constexpr double kEpsilon = 1e-9;
constexpr double kDefaultFixedStep = 1.0 / 60.0;

// Pre-order walk of a subtree in child order; with `activeOnly`, only its active part, taking
// `root` itself as active.
template <class F>
void Walk(GameObject& root, bool activeOnly, F&& f) {
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        f(*o);
        const auto& kids = o->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (!activeOnly || (*it)->activeSelf()) stack.push_back(it->get());
    }
}

template <class F>
void WalkActive(GameObject& root, F&& f) {
    Walk(root, true, std::forward<F>(f));
}

template <class F>
void WalkAll(GameObject& root, F&& f) {
    Walk(root, false, std::forward<F>(f));
}

// True when the object or an ancestor waits for its deferred destroy.
bool MarkedForDestroy(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (o->IsMarkedForDestroy()) return true;
    return false;
}

}  // namespace

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    previous_ = g_current;
    g_current = this;
    clock_.frameSeconds = options_.frameSeconds;
    const double step = options_.settings.Get("physics.fixedStepSeconds", kDefaultFixedStep);
    if (step > 0 && std::isfinite(step))
        clock_.fixedDeltaTime = step;
    else
        Log::Error(
            "Setting physics.fixedStepSeconds must be a positive number of seconds; the "
            "fixed step stays 1/60 s");
    active_ = std::make_unique<Scene>(*this, "", -1);
    survivors_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1);
    if (!options_.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(options_.dataDir, ec);
        if (ec)
            Log::Error("Data directory " + options_.dataDir +
                       " cannot be created: " + ec.message());
    }
}

Runtime::~Runtime() {
    for (Scene* s : {active_.get(), survivors_.get()})
        while (!s->roots_.empty())
            DestroyObjectNow(*s->roots_.back());
    for (auto& r : routines_)
        DestroyEntry(*r);
    routines_.clear();
    invokes_.clear();
    hooks_.clear();
    while (!services_.empty())
        services_.pop_back();
    g_current = previous_;
}

Runtime* Runtime::Current() {
    return g_current;
}

Runtime& Runtime::Get() {
    if (!g_current) throw std::logic_error("no runtime is running");
    return *g_current;
}

// --- the frame ------------------------------------------------------------------------------

void Runtime::Frame() {
    clock_.Advance(clock_.frameSeconds, !paused_);

    // 1. Input.
    RunHooks(HookSlot(FramePhase::Input), clock_.unscaledDeltaTime);
    if (!pauseNotices_.empty()) {
        const std::vector<bool> notices = std::move(pauseNotices_);
        pauseNotices_.clear();
        for (bool p : notices)
            DeliverPauseNotice(p);
    }
    if (paused_) {
        RunDestroys();  // what a pause notice destroyed is gone at the end of this frame too
        return;
    }
    if (!posted_.empty()) {
        const auto calls = std::move(posted_);
        posted_.clear();
        for (const auto& call : calls)
            Guard(nullptr, "a main-thread call", call);
    }

    // 2. Scene switch.
    ProcessSceneLoads();

    // 3. Fixed steps.
    RunFixedSteps();

    // 4. Start, update, routines, delayed calls, late update, tweens.
    RunStarts();
    ForEachLive([](Component& c) { c.Update(); });
    RunRoutines();
    RunInvokes();
    ForEachLive([](Component& c) { c.LateUpdate(); });
    RunHooks(HookSlot(FramePhase::Tweens), clock_.unscaledDeltaTime);

    // 5. Draw.
    RunHooks(HookSlot(FramePhase::Draw), clock_.unscaledDeltaTime);

    // 6. Deferred destroys.
    RunDestroys();
}

void Runtime::RunFrames(int count) {
    for (int i = 0; i < count && !quitRequested_; ++i)
        Frame();
}

void Runtime::RunSeconds(double seconds) {
    const double frames = std::round(seconds / clock_.frameSeconds);
    if (!(frames > 0)) return;
    RunFrames(frames >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                        : static_cast<int>(frames));
}

template <class F>
void Runtime::ForEachLive(F&& f) {
    const size_t n = live_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
        try {
            f(*c);
        } catch (const std::exception& e) {
            Log::Error("Exception in " + c->gameObject().Path() + " (" + c->TypeName() +
                       "): " + e.what());
        } catch (...) {
            Log::Error("Exception in " + c->gameObject().Path() + " (" + c->TypeName() + ")");
        }
    }
}

void Runtime::Guard(const Component* component, std::string_view what,
                    const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        if (component)
            Log::Error("Exception in " + component->gameObject().Path() + " (" +
                       component->TypeName() + "): " + e.what());
        else
            Log::Error("Exception in " + std::string(what) + ": " + e.what());
    } catch (...) {
        if (component)
            Log::Error("Exception in " + component->gameObject().Path() + " (" +
                       component->TypeName() + ")");
        else
            Log::Error("Exception in " + std::string(what));
    }
}

void Runtime::RunHooks(int slot, double seconds) {
    // Hooks added meanwhile run from the next frame; removed ones stay in place, emptied, so
    // removing one never makes the walk skip the next.
    ++hooksRunning_;
    const size_t n = hooks_.size();
    for (size_t i = 0; i < n; ++i) {
        if (hooks_[i].slot != slot || !hooks_[i].hook) continue;
        const auto hook = hooks_[i].hook;  // a hook may remove itself
        Guard(nullptr, "a frame hook", [&] { hook(seconds); });
    }
    if (--hooksRunning_ == 0) std::erase_if(hooks_, [](const HookEntry& h) { return !h.hook; });
}

int Runtime::AddHook(FramePhase phase, std::function<void(double)> hook) {
    return AddHookAt(HookSlot(phase), std::move(hook));
}

int Runtime::AddHook(FixedStepStage stage, std::function<void(double)> hook) {
    return AddHookAt(HookSlot(stage), std::move(hook));
}

int Runtime::AddHookAt(int slot, std::function<void(double)> hook) {
    hooks_.push_back({++nextHookId_, slot, std::move(hook)});
    return nextHookId_;
}

void Runtime::RemoveHook(int id) {
    for (HookEntry& h : hooks_)
        if (h.id == id) h.hook = nullptr;
    if (hooksRunning_ == 0) std::erase_if(hooks_, [](const HookEntry& h) { return !h.hook; });
}

void Runtime::Post(std::function<void()> call) {
    posted_.push_back(std::move(call));
}

void Runtime::RunFixedSteps() {
    const double step = clock_.fixedDeltaTime;
    clock_.fixedAccumulator += clock_.deltaTime;
    for (int steps = 0; steps < kMaxFixedSteps && clock_.fixedAccumulator + kEpsilon >= step;
         ++steps) {
        clock_.fixedAccumulator = std::max(0.0, clock_.fixedAccumulator - step);
        RunStarts();
        // Destroys asked for before the step wait for the end of the frame; those asked for
        // during it (by FixedUpdate, a stage hook, a contact callback) take effect after it.
        const size_t componentMark = destroyComponents_.size();
        const size_t objectMark = destroyObjects_.size();
        ForEachLive([](Component& c) { c.FixedUpdate(); });
        for (FixedStepStage stage :
             {FixedStepStage::Physics, FixedStepStage::Vehicles, FixedStepStage::Contacts})
            RunHooks(HookSlot(stage), step);
        RunDestroys(componentMark, objectMark);
    }
    // Drop the whole steps that cannot be caught up (a long frame, a large time scale).
    if (clock_.fixedAccumulator + kEpsilon >= step)
        clock_.fixedAccumulator = std::fmod(clock_.fixedAccumulator, step);
}

void Runtime::RunStarts() {
    // A component enabled by a Start starts in the same pass: it too was enabled before the
    // step or update that follows.
    while (!startQueue_.empty()) {
        const std::vector<Handle<Component>> queue = std::move(startQueue_);
        startQueue_.clear();
        for (const Handle<Component>& h : queue) {
            Component* c = h.Get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || c->destroying_ || !c->isActiveAndEnabled()) continue;
            if (MarkedForDestroy(c->gameObject())) continue;  // destroyed in its creation step
            c->started_ = true;
            Guard(c, "", [c] { c->Start(); });
        }
    }
}

void Runtime::SetApplicationPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    pauseNotices_.push_back(paused);
}

void Runtime::DeliverPauseNotice(bool paused) {
    const size_t n = live_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (!c || !c->isActiveAndEnabled()) continue;
        Guard(c, "", [c, paused] { c->OnApplicationPause(paused); });
    }
}

// --- component lifecycle --------------------------------------------------------------------

void Runtime::OnComponentAttached(Component& c) {
    if (Building(c.gameObject()) || !c.gameObject().activeInHierarchy()) return;
    c.awakened_ = true;
    c.slot_ = static_cast<int>(live_.size());
    live_.push_back(&c);
    Guard(&c, "", [&c] { c.Awake(); });
    if (c.enabled_ && !c.destroying_ && c.gameObject().activeInHierarchy()) NotifyEnable(c);
}

void Runtime::NotifyEnable(Component& c) {
    if (c.enableNotified_) return;
    c.enableNotified_ = true;
    Guard(&c, "", [&c] { c.OnEnable(); });
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.emplace_back(&c);
    }
}

void Runtime::NotifyDisable(Component& c) {
    if (!c.enableNotified_) return;
    c.enableNotified_ = false;
    Guard(&c, "", [&c] { c.OnDisable(); });
}

void Runtime::ActivateTree(GameObject& root) {
    if (Building(root)) return;
    std::vector<GameObject*> objects;
    WalkActive(root, [&](GameObject& o) { objects.push_back(&o); });
    for (GameObject* o : objects) {
        Handle<GameObject> alive(o);
        // Components added by an earlier component's creation step are handled when added.
        const size_t count = o->components_.size();
        for (size_t i = 0; i < count && alive; ++i) {
            // An earlier creation step may have deactivated this object (or an ancestor).
            if (!o->activeInHierarchy()) break;
            Component& c = *o->components_[i];
            if (c.destroying_) continue;
            if (!c.awakened_) {
                c.awakened_ = true;
                c.slot_ = static_cast<int>(live_.size());
                live_.push_back(&c);
                Guard(&c, "", [&c] { c.Awake(); });
            }
            if (alive && c.enabled_ && !c.destroying_ && o->activeInHierarchy()) NotifyEnable(c);
        }
    }
}

void Runtime::DeactivateTree(GameObject& root) {
    std::vector<GameObject*> objects;
    WalkActive(root, [&](GameObject& o) { objects.push_back(&o); });
    for (GameObject* o : objects)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            NotifyDisable(c);
            StopAllRoutines(c);
        }
}

void Runtime::Destroy(GameObject& object) {
    if (object.markedForDestroy_) return;
    object.markedForDestroy_ = true;
    destroyObjects_.emplace_back(&object);
}

void Runtime::Destroy(Component& component) {
    if (component.destroying_ || component.destroyQueued_) return;
    component.destroyQueued_ = true;
    destroyComponents_.emplace_back(&component);
}

bool Runtime::DestroyPending(const Component& component) const {
    return component.destroying_ || component.destroyQueued_ ||
           DestroyPending(component.gameObject());
}

bool Runtime::DestroyPending(const GameObject& object) const {
    return MarkedForDestroy(object);
}

void Runtime::DestroyImmediate(GameObject& object) {
    DestroyObjectNow(object);
}

void Runtime::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    c.destroying_ = true;
    // The runtime lets go of it first: its notices may take its whole object at once.
    StopAllRoutines(c);
    CancelInvoke(c);
    if (c.slot_ >= 0) {
        live_[c.slot_] = nullptr;
        liveHoles_ = true;
        c.slot_ = -1;
    }
    const Handle<Component> self(&c);
    NotifyDisable(c);
    if (self && c.awakened_) Guard(&c, "", [&c] { c.OnDestroy(); });
    if (self) c.lifetime_.End();
}

void Runtime::DestroyObjectNow(GameObject& object) {
    std::vector<GameObject*> subtree;
    WalkAll(object, [&](GameObject& o) { subtree.push_back(&o); });
    // Disable notices for the active part, then destroy notices for every component.
    if (object.activeInHierarchy()) {
        std::vector<GameObject*> activeObjects;
        WalkActive(object, [&](GameObject& o) { activeObjects.push_back(&o); });
        for (GameObject* o : activeObjects)
            for (size_t i = 0; i < o->components_.size(); ++i)
                NotifyDisable(*o->components_[i]);
    }
    for (GameObject* o : subtree) {
        o->markedForDestroy_ = true;
        for (size_t i = 0; i < o->components_.size(); ++i)
            DestroyComponentNow(*o->components_[i]);
    }
    for (GameObject* o : subtree)
        o->lifetime_.End();
    std::unique_ptr<GameObject> owned = object.DetachFromOwner();
    owned.reset();
}

void Runtime::RunDestroys(size_t fromComponent, size_t fromObject) {
    while (destroyComponents_.size() > fromComponent || destroyObjects_.size() > fromObject) {
        const std::vector<Handle<Component>> components(
            destroyComponents_.begin() + static_cast<std::ptrdiff_t>(fromComponent),
            destroyComponents_.end());
        destroyComponents_.resize(fromComponent);
        for (const auto& h : components) {
            Component* c = h.Get();
            if (!c) continue;
            const Handle<GameObject> owner(&c->gameObject());
            DestroyComponentNow(*c);
            if (!owner) continue;  // its OnDestroy destroyed the whole object at once
            std::erase_if(owner->components_, [c](const auto& p) { return p.get() == c; });
        }
        const std::vector<Handle<GameObject>> objects(
            destroyObjects_.begin() + static_cast<std::ptrdiff_t>(fromObject),
            destroyObjects_.end());
        destroyObjects_.resize(fromObject);
        for (const auto& h : objects)
            if (GameObject* o = h.Get()) DestroyObjectNow(*o);
    }
    if (liveHoles_) {
        std::erase(live_, nullptr);
        for (size_t i = 0; i < live_.size(); ++i)
            live_[i]->slot_ = static_cast<int>(i);
        liveHoles_ = false;
    }
    // Frames are freed first: a local's destructor may start or stop routines.
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i]->dead) DestroyEntry(*routines_[i]);
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& r) { return r->dead; });
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.dead; });
}

// --- scenes ---------------------------------------------------------------------------------

void Runtime::RegisterScene(std::string name, SceneBuilder builder) {
    buildList_.push_back({std::move(name), std::move(builder)});
}

int Runtime::SceneIndex(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AsyncOperation> Runtime::QueueLoad(int index, bool async) {
    auto op = std::make_shared<AsyncOperation>();
    pendingLoads_.push_back({index, async ? op : nullptr, clock_.realTime});
    return op;
}

bool Runtime::LoadScene(std::string_view name) {
    const int index = SceneIndex(name);
    if (index < 0) {
        Log::Error("Scene '" + std::string(name) +
                   "' couldn't be loaded because it is not in the build list");
        return false;
    }
    QueueLoad(index, false);
    return true;
}

bool Runtime::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuild()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it is not in the build list");
        return false;
    }
    QueueLoad(buildIndex, false);
    return true;
}

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(std::string_view name) {
    const int index = SceneIndex(name);
    if (index < 0) {
        Log::Error("Scene '" + std::string(name) +
                   "' couldn't be loaded because it is not in the build list");
        return nullptr;
    }
    return QueueLoad(index, true);
}

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCountInBuild()) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it is not in the build list");
        return nullptr;
    }
    return QueueLoad(buildIndex, true);
}

void Runtime::ProcessSceneLoads() {
    // Loads finish in the order they were asked for; an asynchronous one takes
    // "runtime.sceneLoadSeconds" of real time, reporting its progress meanwhile. A load asked
    // for while a scene switches (by a builder or a creation step) waits for the next frame.
    if (pendingLoads_.empty()) return;
    const double loadSeconds = std::max(0.0, settings().Get("runtime.sceneLoadSeconds", 0.5));
    for (size_t due = pendingLoads_.size(); due > 0 && !pendingLoads_.empty(); --due) {
        PendingLoad& load = pendingLoads_.front();
        if (load.op) {
            const double elapsed = clock_.realTime - load.startedAt;
            const double progress = loadSeconds <= 0 ? 1.0 : std::min(1.0, elapsed / loadSeconds);
            load.op->progress_ = std::min(progress, 0.9999);
            if (progress + kEpsilon < 1.0) return;
        }
        const PendingLoad done = std::move(load);
        pendingLoads_.erase(pendingLoads_.begin());
        SwitchTo(done.index);
        if (done.op) {
            done.op->progress_ = 1;
            done.op->done_ = true;
        }
    }
}

void Runtime::SwitchTo(int index) {
    while (!active_->roots_.empty())
        DestroyObjectNow(*active_->roots_.back());
    active_ = std::make_unique<Scene>(*this, buildList_[index].name, index);
    buildingScene_ = active_.get();
    const size_t survivorsBefore = survivors_->roots_.size();
    Guard(nullptr, "the builder of scene '" + buildList_[index].name + "'",
          [&] { buildList_[index].builder(*active_); });
    buildingScene_ = nullptr;
    // Creation steps and enable notices for the whole scene, in hierarchy order, and for the
    // objects the builder marked to survive.
    std::vector<Handle<GameObject>> roots;
    for (const auto& r : active_->roots_)
        roots.emplace_back(r.get());
    for (size_t i = survivorsBefore; i < survivors_->roots_.size(); ++i)
        roots.emplace_back(survivors_->roots_[i].get());
    for (const auto& r : roots)
        if (r && r->activeSelf()) ActivateTree(*r);
    Log::Info("Scene '" + active_->name() + "' loaded");
}

void Runtime::DontDestroyOnLoad(GameObject& object) {
    GameObject& root = object.Root();
    if (root.scene_ == survivors_.get()) return;
    std::unique_ptr<GameObject> owned = root.DetachFromOwner();
    std::vector<GameObject*> subtree;
    WalkAll(root, [&](GameObject& o) { subtree.push_back(&o); });
    for (GameObject* o : subtree)
        o->scene_ = survivors_.get();
    survivors_->roots_.push_back(std::move(owned));
}

GameObject& Runtime::CreateObject(std::string name) {
    return active_->CreateObject(std::move(name));
}

GameObject* Runtime::FindObject(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path.find('/') != std::string_view::npos) {
        if (GameObject* o = active_->FindByPath(path)) return o;
        return survivors_->FindByPath(path);
    }
    GameObject* inactiveMatch = nullptr;
    for (const Scene* s : {active_.get(), survivors_.get()})
        for (const auto& root : s->roots()) {
            GameObject* activeMatch = nullptr;
            WalkAll(*root, [&](GameObject& o) {
                if (activeMatch || o.name() != path) return;
                if (o.activeInHierarchy())
                    activeMatch = &o;
                else if (!inactiveMatch)
                    inactiveMatch = &o;
            });
            if (activeMatch) return activeMatch;
        }
    return inactiveMatch;
}

// --- routines -------------------------------------------------------------------------------

RoutineHandle Runtime::StartRoutine(Component& owner, Routine routine) {
    if (!routine.Valid()) return {};
    if (owner.destroying_ || !owner.gameObject().activeInHierarchy()) {
        Log::Error("Routine couldn't be started because " + owner.gameObject().Path() +
                   " is inactive");
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = ++nextRoutineId_;
    entry->owner = &owner;
    entry->ownerHandle = Handle<Component>(&owner);
    entry->stack.push_back(routine.Release());
    RoutineEntry& ref = *entry;
    routines_.push_back(std::move(entry));
    owner.routineIds_.push_back(ref.id);
    const std::uint64_t id = ref.id;
    Drive(ref);
    return {id};
}

Runtime::RoutineEntry* Runtime::FindRoutine(std::uint64_t id) {
    auto it = std::lower_bound(routines_.begin(), routines_.end(), id,
                               [](const auto& r, std::uint64_t v) { return r->id < v; });
    return it != routines_.end() && (*it)->id == id ? it->get() : nullptr;
}

// Stops a routine: it never resumes, and its frames (with their locals) are freed now unless
// it is the one running, which frees them as soon as it suspends.
void Runtime::KillRoutine(RoutineEntry& entry) {
    if (entry.dead) return;
    entry.dead = true;
    if (Component* owner = entry.ownerHandle.Get()) std::erase(owner->routineIds_, entry.id);
    if (!entry.running) DestroyEntry(entry);
}

void Runtime::StopRoutine(Component& owner, RoutineHandle handle) {
    RoutineEntry* r = FindRoutine(handle.id);
    if (r && r->owner == &owner) KillRoutine(*r);
}

void Runtime::StopAllRoutines(Component& owner) {
    const std::vector<std::uint64_t> ids = std::move(owner.routineIds_);
    owner.routineIds_.clear();
    for (std::uint64_t id : ids)
        if (RoutineEntry* r = FindRoutine(id)) KillRoutine(*r);
}

int Runtime::RoutineCount() const {
    return static_cast<int>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->dead; }));
}

void Runtime::DestroyEntry(RoutineEntry& entry) {
    for (auto it = entry.stack.rbegin(); it != entry.stack.rend(); ++it) {
        if (it->promise().child) it->promise().child.destroy();
        it->destroy();
    }
    entry.stack.clear();
}

bool Runtime::WaitOver(const Routine::promise_type& p, const Clock& clock) {
    if (clock.frameCount <= p.waitFrame) return false;  // a wait lasts at least until next frame
    return std::visit(
        [&](const auto& w) -> bool {
            using W = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<W, detail::WaitGameUntil>)
                return clock.gameTime + kEpsilon >= w.time;
            else if constexpr (std::is_same_v<W, detail::WaitRealUntil>)
                return clock.realTime + kEpsilon >= w.time;
            else if constexpr (std::is_same_v<W, detail::WaitCondition>)
                return w.done();
            else if constexpr (std::is_same_v<W, detail::WaitAsync>)
                return !w.op || w.op->isDone();
            else
                return true;
        },
        p.wait);
}

void Runtime::Drive(RoutineEntry& entry) {
    while (!entry.dead && !entry.stack.empty()) {
        Routine::Handle h = entry.stack.back();
        entry.running = true;
        h.resume();
        entry.running = false;
        auto& p = h.promise();
        if (p.error) {
            const std::exception_ptr error = p.error;
            p.error = nullptr;
            Component* owner = entry.ownerHandle.Get();
            KillRoutine(entry);
            Guard(owner, "a routine", [&] { std::rethrow_exception(error); });
            return;
        }
        if (entry.dead) {  // stopped while it ran
            DestroyEntry(entry);
            return;
        }
        if (h.done()) {
            h.destroy();
            entry.stack.pop_back();
            if (entry.stack.empty()) KillRoutine(entry);
            continue;  // the parent goes on at once
        }
        if (std::holds_alternative<detail::WaitChild>(p.wait)) {
            entry.stack.push_back(std::exchange(p.child, {}));
            continue;  // the nested routine starts at once
        }
        return;
    }
}

void Runtime::RunRoutines() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& entry = *routines_[i];
        if (entry.dead) continue;
        if (!entry.ownerHandle) {
            KillRoutine(entry);
            continue;
        }
        bool over = false;
        try {
            over = WaitOver(entry.stack.back().promise(), clock_);
        } catch (...) {
            // A condition that throws ends its routine: one error line, not one a frame.
            const std::exception_ptr error = std::current_exception();
            Component* owner = entry.owner;
            KillRoutine(entry);
            Guard(owner, "a routine", [&] { std::rethrow_exception(error); });
            continue;
        }
        if (over) Drive(entry);
    }
}

void Runtime::AddInvoke(Component& owner, std::function<void()> action, double delay, double rate) {
    if (rate == 0) {
        Log::Error("A repeating call of " + owner.gameObject().Path() + " needs a rate above 0");
        return;
    }
    invokes_.push_back({++nextInvokeId_, &owner, Handle<Component>(&owner), std::move(action),
                        clock_.gameTime + std::max(0.0, delay), rate});
    owner.invokeIds_.push_back(nextInvokeId_);
}

Runtime::InvokeEntry* Runtime::FindInvoke(std::uint64_t id) {
    auto it = std::lower_bound(invokes_.begin(), invokes_.end(), id,
                               [](const InvokeEntry& e, std::uint64_t v) { return e.id < v; });
    return it != invokes_.end() && it->id == id ? &*it : nullptr;
}

void Runtime::CancelInvoke(Component& owner) {
    const std::vector<std::uint64_t> ids = std::move(owner.invokeIds_);
    owner.invokeIds_.clear();
    for (std::uint64_t id : ids)
        if (InvokeEntry* e = FindInvoke(id)) e->dead = true;
}

void Runtime::RunInvokes() {
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].dead) continue;
        if (!invokes_[i].ownerHandle) {
            invokes_[i].dead = true;
            continue;
        }
        if (clock_.gameTime + kEpsilon < invokes_[i].due) continue;
        const auto action = invokes_[i].action;  // the list may grow while it runs
        Component* owner = invokes_[i].owner;
        if (invokes_[i].rate > 0) {
            invokes_[i].due += invokes_[i].rate;
        } else {
            invokes_[i].dead = true;
            std::erase(owner->invokeIds_, invokes_[i].id);
        }
        Guard(owner, "", action);
    }
}

}  // namespace hr
