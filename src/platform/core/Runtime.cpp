// The runtime itself: the current one, its making and ending, guarded calls.
#include "platform/core/RuntimeState.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "platform/core/Log.h"

namespace hr {

namespace {
constexpr double kDefaultFixedStep = 1.0 / 60.0;
}  // namespace

Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)), state_(std::make_unique<State>()) {
    // Runtimes nest: the destructor makes this one current again, so nested runtimes must end in
    // reverse order.
    previous_ = current_;
    current_ = this;
    Clock::current_ = &clock_;
    clock_.frameSeconds = options_.frameSeconds;
    const double step = options_.settings.Get("physics.fixedStepSeconds", kDefaultFixedStep);
    // NaN fails the first test and infinity the second, so neither reaches the clock.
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
    // Reads the last root afresh on each pass, so a root that a destroy notice adds to the same
    // scene goes too.
    for (Scene* s : {active_.get(), survivors_.get()})
        while (!s->roots_.empty())
            DestroyObjectNow(*s->roots_.back());
    // Routines end before the services are cleared, so locals in their coroutine frames can still
    // reach a service while being destroyed.
    for (auto& r : state_->routines_)
        DestroyEntry(*r);
    state_->routines_.clear();
    state_->invokes_.clear();
    state_->hooks_.clear();
    // Scene-scoped services are the younger ones: they go before the runtime's.
    for (Scene* s : {active_.get(), survivors_.get()})
        s->services_.Clear();
    services_.Clear();
    // Comes last so that the notices and service destructors run above still find this runtime
    // through Get().
    current_ = previous_;
    Clock::current_ = previous_ ? &previous_->clock_ : nullptr;
}

void Runtime::NoRuntime() {
    throw std::logic_error("no runtime is running");
}

// Swallows whatever `fn` throws, so the caller carries on after a failing component. The handlers
// read `component` after the throw, so it must still exist then; `what` is used only when it is
// null.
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

}  // namespace hr
