#pragma once
// The preference store: "prefs.json" in the data directory, one JSON object from key to value,
// read on first use and written whole by Save().
#include <nlohmann/json.hpp>
#include <string>

namespace hr {

class Runtime;

class PlayerPrefs {
  public:
    explicit PlayerPrefs(Runtime& runtime);

    static bool HasKey(const std::string& key);
    static int GetInt(const std::string& key, int fallback = 0);
    static void SetInt(const std::string& key, int value);
    static double GetFloat(const std::string& key, double fallback = 0);
    static void SetFloat(const std::string& key, double value);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static void SetString(const std::string& key, const std::string& value);
    static void DeleteKey(const std::string& key);
    /// Writes the store to disk (a temporary file renamed over the old one); false after an
    /// error line when it cannot be written.
    static bool Save();

    /// The store of the current runtime.
    static PlayerPrefs& Store();
    const nlohmann::json& Values() const { return values_; }

  private:
    std::string path_;
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace hr
