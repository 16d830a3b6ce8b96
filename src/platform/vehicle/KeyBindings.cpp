/*
 * Loads the driving keys from the preference store, swaps them on request and writes them all back
 * after each change. The names, the defaults and the held keys are parallel arrays indexed by
 * DrivingAction, so their order must match the enum. Loading checks that the keys are non-empty
 * and distinct, and Bind relies on that when it swaps.
 */
#include "platform/vehicle/KeyBindings.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/PlayerPrefs.h"

namespace hr {

namespace {

constexpr std::array<const char*, kDrivingActions> kNames = {"throttle", "brake", "left", "right",
                                                             "handbrake"};
constexpr std::array<const char*, kDrivingActions> kDefaults = {"W", "S", "A", "D", "Space"};

std::string PrefsKey(size_t i) {
    return std::string("keys.") + kNames[i];
}

}  // namespace

KeyBindings::KeyBindings(Runtime&) {
    for (size_t i = 0; i < keys_.size(); ++i)
        keys_[i] = PlayerPrefs::GetString(PrefsKey(i), kDefaults[i]);
    // A store edited by hand may give two actions one key, or one none: then all go back.
    for (size_t i = 0; i < keys_.size(); ++i) {
        // The count includes the key itself, so a second holder makes it 2.
        const bool repeated = std::count(keys_.begin(), keys_.end(), keys_[i]) > 1;
        if (keys_[i].empty() || repeated) {
            Log::Error("Key bindings: the kept keys give \"" + keys_[i] + "\" to " +
                       (repeated ? "two actions" : "no key") + "; the default keys are back");
            // Resetting just the bad key could clash again, as its default may already belong to
            // another action. This changes memory only; the store is written by Keep.
            for (size_t j = 0; j < keys_.size(); ++j)
                keys_[j] = kDefaults[j];
            break;
        }
    }
}

KeyBindings& KeyBindings::Get() {
    return Runtime::Get().Service<KeyBindings>();
}

const char* KeyBindings::ActionName(DrivingAction action) {
    return kNames[static_cast<size_t>(action)];
}

std::optional<DrivingAction> KeyBindings::ActionNamed(const std::string& name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<DrivingAction>(i);
    return std::nullopt;
}

const char* KeyBindings::DefaultKey(DrivingAction action) {
    return kDefaults[static_cast<size_t>(action)];
}

bool KeyBindings::Bind(DrivingAction action, const std::string& key) {
    if (key.empty()) return false;
    std::string& mine = keys_[static_cast<size_t>(action)];
    // The swap must come before the assignment, while mine still holds the old key. With the
    // defaults, binding Throttle to "S" first gives Brake "W", then Throttle "S".
    for (std::string& other : keys_)
        if (&other != &mine && other == key) other = mine;
    mine = key;
    StopListening();
    Keep();
    Log::Info(std::string("Key bindings: ") + ActionName(action) + " is \"" + key + "\"");
    return true;
}

void KeyBindings::ResetToDefaults() {
    for (size_t i = 0; i < keys_.size(); ++i)
        keys_[i] = kDefaults[i];
    StopListening();
    Keep();
}

void KeyBindings::Keep() const {
    for (size_t i = 0; i < keys_.size(); ++i)
        PlayerPrefs::SetString(PrefsKey(i), keys_[i]);
    PlayerPrefs::Save();
}

}  // namespace hr
