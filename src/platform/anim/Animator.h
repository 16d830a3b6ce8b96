#pragma once
// An animator: named boolean parameters and the name of the state it plays. Transitions tie a
// parameter value to a state, so setting the parameter switches the state.
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace hr {

class Animator : public Component {
  public:
    /// The state played from the start.
    std::string defaultState = "Idle";

    /// Declares a boolean parameter with its starting value.
    void AddParameter(const std::string& name, bool value = false);
    /// When `parameter` is set to `value`, the animator plays `state`.
    void AddTransition(const std::string& parameter, bool value, const std::string& state);
    /// Sets a declared parameter (an undeclared one logs an error and changes nothing) and
    /// follows a matching transition.
    void SetBool(const std::string& name, bool value);
    /// The parameter's value (false when undeclared).
    bool GetBool(const std::string& name) const;
    /// Plays `state` now.
    void Play(const std::string& state) { state_ = state; }
    /// The state played now.
    const std::string& currentState() const { return state_.empty() ? defaultState : state_; }
    bool IsInState(const std::string& state) const { return currentState() == state; }

  private:
    struct Transition {
        std::string parameter;
        bool value;
        std::string state;
    };
    std::map<std::string, bool> parameters_;
    std::vector<Transition> transitions_;
    std::string state_;
};

}  // namespace hr
