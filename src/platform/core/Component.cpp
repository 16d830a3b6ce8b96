/*
 * Hands a component's routines and delayed calls to the runtime, passing the component itself as
 * their owner so they can be stopped or cancelled together. The runtime is reached through the
 * object, so a component has to be attached before these calls are made.
 */
#include "platform/core/Component.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace hr {

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before Awake, during destruction or under an inactive object only the flag changes; no
    // notice goes out.
    if (!awakened_ || destroying_ || !object_->activeInHierarchy()) return;
    if (enabled)
        runtime().NotifyEnable(*this);
    else
        runtime().NotifyDisable(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return runtime().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) {
    runtime().StopRoutine(*this, handle);
}
void Component::StopAllRoutines() {
    runtime().StopAllRoutines(*this);
}

void Component::Invoke(std::function<void()> action, double delay) {
    // The -1 stands where a rate would be: the call does not repeat.
    runtime().AddInvoke(*this, std::move(action), delay, -1);
}
void Component::InvokeRepeating(std::function<void()> action, double delay, double rate) {
    // Written as a negation so that NaN is refused too.
    if (!(rate > 0) || !std::isfinite(rate)) {
        // Without this a negative rate would quietly become a single call.
        Log::Error("A repeating call of " + gameObject().Path() + " needs a rate above 0");
        return;
    }
    runtime().AddInvoke(*this, std::move(action), delay, rate);
}
void Component::CancelInvoke() {
    runtime().CancelInvoke(*this);
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Drop namespaces: log lines name the class as the game knows it.
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace hr
