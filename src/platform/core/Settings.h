#pragma once
// Deployment settings: the shipped defaults (assets/settings.json) with an optional file laid
// over them. Objects merge key by key; any other value replaces. One section per component.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace hr {

class Settings {
  public:
    Settings() = default;
    explicit Settings(nlohmann::json root) : root_(std::move(root)) {}

    /// Reads the shipped defaults and lays `overlayPath` (if not empty) over them. A missing or
    /// malformed file is logged as an error and left out.
    static Settings Load(const std::string& defaultsPath, const std::string& overlayPath);
    /// Lays `overlay` over `base`: objects merge key by key, other values replace.
    static void Merge(nlohmann::json& base, const nlohmann::json& overlay);
    /// Reads a JSON file; nothing (after an error line) when it cannot be read or parsed.
    static std::optional<nlohmann::json> ReadJsonFile(const std::string& path);

    const nlohmann::json& Root() const { return root_; }
    nlohmann::json& Root() { return root_; }
    /// The section `name` (an empty object when absent or not an object).
    const nlohmann::json& Section(std::string_view name) const;
    /// The value at a '.'-separated path ("sandbox.adSeconds"), or null.
    const nlohmann::json& At(std::string_view dottedPath) const;

    /// The value at `dottedPath` if present and of T's JSON type, otherwise `fallback`.
    template <class T>
    T Get(std::string_view dottedPath, T fallback) const {
        const nlohmann::json& v = At(dottedPath);
        if constexpr (std::is_same_v<T, bool>) {
            return v.is_boolean() ? v.get<bool>() : fallback;
        } else if constexpr (std::is_arithmetic_v<T>) {
            return v.is_number() ? v.get<T>() : fallback;
        } else {
            return v.is_string() ? v.get<T>() : fallback;
        }
    }

  private:
    nlohmann::json root_ = nlohmann::json::object();
};

}  // namespace hr
