#pragma once
// The runtime's bookkeeping, seen only by its own files (Runtime*.cpp): the component lists a
// frame walks, the start queue, routines and delayed calls with their timers, the frame hooks,
// the build list and pending loads, and the deferred destroys. Runtime.h keeps the contract.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"

namespace hr {

/// Slack for comparing clock readings.
inline constexpr double kClockSlack = 1e-9;

// Hook slots: the frame phases, then the fixed-step stages.
inline int HookSlot(FramePhase phase) {
    return static_cast<int>(phase);
}
inline int HookSlot(FixedStepStage stage) {
    return kFramePhaseCount + static_cast<int>(stage);
}

// Awakened components in creation order (null where one has gone): every one (kLive), and
// those whose type has an Update, a FixedUpdate, a LateUpdate, so a frame walks dense lists of
// what it calls.
enum Runtime::ComponentList : int { kLive, kUpdates, kFixedUpdates, kLateUpdates, kListCount };

struct Runtime::RoutineEntry {
    std::uint64_t id;
    Component* owner;
    Handle<Component> ownerHandle;
    std::vector<Routine::Handle> stack;
    bool dead = false;
    bool running = false;  // inside Drive: its frames must outlive the resume
};

struct Runtime::InvokeEntry {
    std::uint64_t id;
    Component* owner;
    Handle<Component> ownerHandle;
    std::function<void()> action;
    double due;
    double rate;
    bool dead = false;
};

struct Runtime::AppNotice {
    bool focus;  ///< a focus notice (else a pause notice)
    bool value;
};

struct Runtime::State {
    struct Components {
        std::vector<Component*> items;
        bool holes = false;
    };
    struct BuildEntry {
        std::string name;
        SceneBuilder builder;
    };
    struct PendingLoad {
        int index;
        std::shared_ptr<AsyncOperation> op;  // null for an immediate load
        double startedAt;
    };
    struct HookEntry {
        int id;
        int slot;                          // HookSlot of its phase or stage
        std::function<void(double)> hook;  // empty once removed
    };
    // What waits costs nothing until it is due: routines waiting on a clock and delayed calls
    // sit in min-heaps by due time; only the routines whose wait is a condition, a frame or a
    // load are looked at every frame. Heap entries of ended ones are skipped, and swept.
    struct Timer {
        double due;
        std::uint64_t id;
        bool operator>(const Timer& other) const {
            return due > other.due || (due == other.due && id > other.id);
        }
    };

    std::vector<AppNotice> appNotices_;
    Scene* buildingScene_ = nullptr;  // the scene whose builder is running

    std::vector<BuildEntry> buildList_;
    std::vector<PendingLoad> pendingLoads_;

    Components lists_[kListCount];
    std::vector<Handle<Component>> startQueue_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;  // sorted by id
    std::uint64_t nextRoutineId_ = 0;
    std::vector<InvokeEntry> invokes_;  // sorted by id
    std::uint64_t nextInvokeId_ = 0;
    int deadEntries_ = 0;  // routines and delayed calls ended and not yet swept
    std::vector<Timer> gameTimers_, realTimers_, invokeTimers_;
    std::vector<std::uint64_t> polled_;
    std::vector<std::uint64_t> due_;  // scratch of one walk
    std::vector<Handle<GameObject>> destroyObjects_;
    std::vector<Handle<Component>> destroyComponents_;
    std::vector<HookEntry> hooks_;
    int nextHookId_ = 0;
    int hooksRunning_ = 0;  // removed hooks are swept once no hook list is being walked
    std::vector<std::function<void()>> posted_;
};

inline bool Runtime::Building(const GameObject& o) const {
    return state_->buildingScene_ && o.scene() == state_->buildingScene_;
}

}  // namespace hr
