#pragma once
// Deployment settings: the shipped defaults (assets/settings.json) with an optional file laid
// over them. Objects merge key by key; any other value replaces. One section per component.
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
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
    /// Reads a settings file holding a JSON object; nothing when it cannot be read, is not
    /// JSON (or nests too deep) or holds something else, with the reason in `error`.
    static std::optional<nlohmann::json> ReadJsonFile(const std::string& path, std::string& error);

    const nlohmann::json& Root() const { return root_; }
    nlohmann::json& Root() { return root_; }
    /// The section `name` (an empty object when absent or not an object).
    const nlohmann::json& Section(std::string_view name) const;
    /// The value at a '.'-separated path ("sandbox.adSeconds"), or null.
    const nlohmann::json& At(std::string_view dottedPath) const;

    /// The value at `dottedPath` if present and of T's JSON type (for a whole number type: a
    /// number it can hold), otherwise `fallback`. A value that is present but does not fit is
    /// logged once per key as an error naming it.
    template <class T>
    T Get(std::string_view dottedPath, T fallback) const {
        const nlohmann::json& v = At(dottedPath);
        if (v.is_null()) return fallback;
        if constexpr (std::is_same_v<T, bool>) {
            if (v.is_boolean()) return v.get<bool>();
            ReportWrongType(dottedPath, v, "true or false");
        } else if constexpr (std::is_integral_v<T>) {
            if (v.is_number_integer() && FitsIn<T>(v)) return v.get<T>();
            if (v.is_number_float() && FitsIn<T>(v)) return static_cast<T>(v.get<double>());
            ReportWrongType(dottedPath, v, "a whole number that fits");
        } else if constexpr (std::is_arithmetic_v<T>) {
            if (v.is_number()) return v.get<T>();
            ReportWrongType(dottedPath, v, "a number");
        } else {
            if (v.is_string()) return v.get<T>();
            ReportWrongType(dottedPath, v, "a text");
        }
        return fallback;
    }

  private:
    template <class T>
    static bool FitsIn(const nlohmann::json& v) {
        using Limits = std::numeric_limits<T>;
        if (v.is_number_unsigned())
            return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max());
        if (v.is_number_integer()) {
            const auto i = v.get<std::int64_t>();
            if (i < 0) return i >= static_cast<std::int64_t>(Limits::min());
            return static_cast<std::uint64_t>(i) <= static_cast<std::uint64_t>(Limits::max());
        }
        // Every value below 2^digits converts; the bounds are exact doubles.
        const double d = v.get<double>();
        return d >= static_cast<double>(Limits::min()) && d < std::ldexp(1.0, Limits::digits);
    }
    void ReportWrongType(std::string_view dottedPath, const nlohmann::json& value,
                         const char* expected) const;

    nlohmann::json root_ = nlohmann::json::object();
    // Keys already reported as of the wrong type: a value read every frame is reported once.
    mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace hr
