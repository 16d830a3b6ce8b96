#pragma once
// The keyboard's driving keys, which the player changes in Settings: one key an action, named
// as the window system names keys ("W", "Space", "Left Shift"), kept in the preference store
// under "keys.ACTION". The arrow keys always drive too; these are the keys beside them.
#include <array>
#include <optional>
#include <string>

namespace hr {

class Runtime;

enum class DrivingAction { Throttle, Brake, Left, Right, Handbrake };
inline constexpr int kDrivingActions = 5;

class KeyBindings {
  public:
    explicit KeyBindings(Runtime& runtime);
    /// The bindings of the current runtime.
    static KeyBindings& Get();

    /// "throttle", "brake", "left", "right", "handbrake": the preference keys' and scripts' names.
    static const char* ActionName(DrivingAction action);
    static std::optional<DrivingAction> ActionNamed(const std::string& name);
    /// The key an action has when the player never changed it.
    static const char* DefaultKey(DrivingAction action);

    const std::string& KeyFor(DrivingAction action) const {
        return keys_[static_cast<size_t>(action)];
    }
    /// Gives `action` the key `key` and keeps it. An action that had `key` takes `action`'s old
    /// key, so no key drives two things and every action keeps one. An empty name is refused.
    bool Bind(DrivingAction action, const std::string& key);
    /// Every action back to its default key, kept.
    void ResetToDefaults();

    /// The next key the player presses goes to `action` (the Settings row waits for it).
    void Listen(DrivingAction action) { listening_ = static_cast<int>(action); }
    std::optional<DrivingAction> Listening() const {
        if (listening_ < 0) return std::nullopt;
        return static_cast<DrivingAction>(listening_);
    }
    void StopListening() { listening_ = -1; }

  private:
    void Keep() const;

    std::array<std::string, kDrivingActions> keys_;
    int listening_ = -1;  // the action waiting for a key, or -1
};

}  // namespace hr
