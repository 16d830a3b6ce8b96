/*
 * Keeps a table of declared booleans and a list of transitions, and lets SetBool turn a parameter
 * change into a state name. Declare a parameter before setting it.
 */
#include "platform/anim/Animator.h"

#include "platform/core/Log.h"

namespace hr {

void Animator::AddParameter(const std::string& name, bool value) {
    parameters_[name] = value;
}

void Animator::AddTransition(const std::string& parameter, bool value, const std::string& state) {
    transitions_.push_back({parameter, value, state});
}

void Animator::SetBool(const std::string& name, bool value) {
    auto it = parameters_.find(name);
    if (it == parameters_.end()) {
        Log::Error("Animator of " + gameObject().Path() + " has no parameter '" + name + "'");
        return;
    }
    it->second = value;
    // The list is searched even when the value did not change, and the last match added wins.
    for (const Transition& t : transitions_)
        if (t.parameter == name && t.value == value) state_ = t.state;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = parameters_.find(name);
    return it != parameters_.end() && it->second;
}

}  // namespace hr
