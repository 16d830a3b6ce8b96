/*
 * Keeps the preferences as one JSON object in memory, loaded by the constructor and reached by the
 * static methods through the current runtime's service. Setters and DeleteKey change only that
 * object; the disk sees nothing until Save() writes it whole through FileStore. Getters check the
 * stored kind and give the fallback when the key is absent or holds another kind.
 */
#include "platform/device/PlayerPrefs.h"

#include <filesystem>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/FileStore.h"

namespace hr {

PlayerPrefs::PlayerPrefs(Runtime& runtime)
    : path_((std::filesystem::path(runtime.dataDir()) / "prefs.json").string()) {
    const FileRead read = FileStore::ReadText(path_);
    if (read.status == FileRead::Status::Missing) return;
    try {
        // A failed read is thrown so that it shares the handler with text that does not parse and
        // JSON that is no object.
        if (read.status != FileRead::Status::Ok) throw std::runtime_error(read.error);
        nlohmann::json parsed = ParseJson(read.text);
        if (!parsed.is_object()) throw std::runtime_error("it does not hold a JSON object");
        // Assigned only after every check, so a failure leaves the empty object and the other
        // methods can rely on `values_` being an object.
        values_ = std::move(parsed);
    } catch (const std::exception& e) {
        // Moving the file away keeps its contents from being overwritten by the next Save().
        const std::string aside = FileStore::SetAside(path_);
        Log::Error("Preference file " + path_ + " is unreadable (" + e.what() + "); kept as " +
                   aside + ", starting with no preferences");
    }
}

PlayerPrefs& PlayerPrefs::Store() {
    return Runtime::Get().Service<PlayerPrefs>();
}

bool PlayerPrefs::HasKey(const std::string& key) {
    return Store().values_.contains(key);
}

int PlayerPrefs::GetInt(const std::string& key, int fallback) {
    const auto& v = Store().values_;
    auto it = v.find(key);
    // A value stored as 2.0 is not an integer here and gives the fallback, while GetFloat accepts
    // an integer, so a stored 3 reads as 3.0.
    return it != v.end() && it->is_number_integer() ? it->get<int>() : fallback;
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
    Store().values_[key] = value;
}

double PlayerPrefs::GetFloat(const std::string& key, double fallback) {
    const auto& v = Store().values_;
    auto it = v.find(key);
    return it != v.end() && it->is_number() ? it->get<double>() : fallback;
}
void PlayerPrefs::SetFloat(const std::string& key, double value) {
    Store().values_[key] = value;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& fallback) {
    const auto& v = Store().values_;
    auto it = v.find(key);
    return it != v.end() && it->is_string() ? it->get<std::string>() : fallback;
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    Store().values_[key] = value;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    Store().values_.erase(key);
}

bool PlayerPrefs::Save() {
    PlayerPrefs& s = Store();
    std::string error;
    // A string that is not UTF-8 is written with replacement characters instead of throwing.
    const std::string text =
        s.values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!FileStore::WriteAtomically(s.path_, text, &error)) {
        Log::Error("Preferences could not be saved to " + s.path_ + ": " + error);
        return false;
    }
    return true;
}

}  // namespace hr
