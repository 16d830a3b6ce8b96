// Scenes: the build list, loads, the switch, survivors and finding objects by path.
#include "platform/core/RuntimeState.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Walk.h"

namespace hr {

// Scenes are registered in a build list and loaded by name or index. A load request only checks
// its target and queues it; ProcessSceneLoads, run once a frame before the fixed steps and
// updates, makes the switch. A switch destroys the active scene's objects, runs the new scene's
// builder, and only then activates what was built. Objects that must outlive a switch are moved to
// the survivors scene, which SwitchTo doesn't clear and FindObject searches after the active one.
int Runtime::SceneCountInBuild() const {
    return static_cast<int>(state_->buildList_.size());
}

using walk::MarkedForDestroy;
using walk::WalkActive;
using walk::WalkAll;

void Runtime::RegisterScene(std::string name, SceneBuilder builder) {
    state_->buildList_.push_back({std::move(name), std::move(builder)});
}

int Runtime::SceneIndex(std::string_view name) const {
    // With duplicate names the first one registered wins; a later one can be reached only by its
    // index.
    for (size_t i = 0; i < state_->buildList_.size(); ++i)
        if (state_->buildList_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::shared_ptr<AsyncOperation> Runtime::QueueLoad(int index, bool async) {
    auto op = std::make_shared<AsyncOperation>();
    // The queue holds the operation only for an asynchronous load; a null one tells
    // ProcessSceneLoads to switch without waiting.
    state_->pendingLoads_.push_back({index, async ? op : nullptr, clock_.realTime});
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
    // SwitchTo uses the queued index unchecked, so it must be within 0 and the count minus 1 here.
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
    if (state_->pendingLoads_.empty()) return;
    const double loadSeconds = std::max(0.0, settings().Get("runtime.sceneLoadSeconds", 0.5));
    // The count is taken on entry, so loads queued during a switch are left for the next frame.
    for (size_t due = state_->pendingLoads_.size(); due > 0 && !state_->pendingLoads_.empty();
         --due) {
        State::PendingLoad& load = state_->pendingLoads_.front();
        if (load.op) {
            const double elapsed = clock_.realTime - load.startedAt;
            const double progress = loadSeconds <= 0 ? 1.0 : std::min(1.0, elapsed / loadSeconds);
            // Held below 1 until the switch is done: 0.25 s into a load of 0.5 s reports 0.5, and
            // a load whose time is up reports 0.9999 until its scene stands.
            load.op->progress_ = std::min(progress, 0.9999);
            // Returning keeps the order: loads behind this one wait too, even those that are not
            // asynchronous.
            if (progress + kClockSlack < 1.0) return;
        }
        // Taken out of the queue before the switch, because a builder may queue another load and
        // so move the queue's storage.
        const State::PendingLoad done = std::move(load);
        state_->pendingLoads_.erase(state_->pendingLoads_.begin());
        SwitchTo(done.index);
        if (done.op) {
            done.op->progress_ = 1;
            done.op->done_ = true;
        }
    }
}

void Runtime::SwitchTo(int index) {
    // The list is read afresh each turn, so roots that a destroy notice adds to the old scene go
    // as well.
    while (!active_->roots_.empty())
        DestroyObjectNow(*active_->roots_.back());
    ++sceneSwitches_;
    active_ = std::make_unique<Scene>(*this, state_->buildList_[index].name, index);
    state_->buildingScene_ = active_.get();
    // Only survivors added by this builder are activated below. With 2 before and 3 after, that is
    // the one at index 2.
    const size_t survivorsBefore = survivors_->roots_.size();
    Guard(nullptr, "the builder of scene '" + state_->buildList_[index].name + "'",
          [&] { state_->buildList_[index].builder(*active_); });
    state_->buildingScene_ = nullptr;
    // Creation steps and enable notices for the whole scene, in hierarchy order, and for the
    // objects the builder marked to survive.
    std::vector<Handle<GameObject>> roots;
    // Handles, because a creation step of one root may destroy another before its turn.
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
    // The whole tree moves, even when a child was passed; a tree that has already moved is left
    // alone.
    if (root.scene_ == survivors_.get()) return;
    std::unique_ptr<GameObject> owned = root.DetachFromOwner();
    std::vector<GameObject*> subtree;
    WalkAll(root, [&](GameObject& o) { subtree.push_back(&o); });
    // Every object carries its own scene pointer, so changing the root's alone would leave its
    // children pointing at the old scene.
    for (GameObject* o : subtree)
        o->scene_ = survivors_.get();
    survivors_->roots_.push_back(std::move(owned));
}

GameObject& Runtime::CreateObject(std::string name) {
    return active_->CreateObject(std::move(name));
}

GameObject* Runtime::FindObject(std::string_view path) const {
    if (path.empty()) return nullptr;
    // A path with a slash goes to FindByPath; a plain name is compared with every object at any
    // depth.
    if (path.find('/') != std::string_view::npos) {
        if (GameObject* o = active_->FindByPath(path)) return o;
        return survivors_->FindByPath(path);
    }
    GameObject* inactiveMatch = nullptr;
    // An active match wins over an inactive one, even when the active one is a survivor and the
    // inactive one is in the active scene. The first inactive match is kept as the fallback.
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

}  // namespace hr
