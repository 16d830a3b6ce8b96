#pragma once
// The cloud analytics and remote-configuration service: a dependency check, a remote
// configuration fetched on request and read key by key, and analytics events. Continuations
// arrive on the main thread. CloudServices::Get() is the runtime's service (the sandbox unless
// another was installed with Runtime::SetService<CloudServices>).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include "platform/core/EnumNames.h"

namespace hr {

class Runtime;

/// What the dependency check found; Available means everything is there.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

/// "Available", "UnavailableMissing", ... ("UnavailableOther" for a value outside the list)
const char* DependencyStatusName(DependencyStatus status);
/// The status named `name` (case-insensitive), or nothing.
std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name);

/// How an asynchronous task ended.
enum class TaskOutcome { Completed, Faulted, Canceled };

/// One remote-configuration value as the service holds it.
struct RemoteConfigValue {
    std::string stringValue;
    /// "true"/"false" in any case, "1"/"0"; nothing for any other text.
    std::optional<bool> BooleanValue() const;
};

/// One named parameter of an analytics event: a text or a number.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, double> value;
};

class CloudServices {
  public:
    virtual ~CloudServices() = default;

    /// The current runtime's service; the sandbox is installed on first use when none was.
    static CloudServices& Get();
    /// The default service of a runtime: the sandbox.
    static std::unique_ptr<CloudServices> MakeDefault(Runtime& runtime);

    /// Checks (and where it can, fixes) what the service needs; `done` gets the status.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    /// Fetches the remote configuration; values older than `cacheExpirationSeconds` are asked
    /// for again (0: always). `done` runs whatever the outcome.
    virtual void FetchAsync(double cacheExpirationSeconds,
                            std::function<void(TaskOutcome)> done) = 0;
    /// Makes the fetched values the ones read; finishes by itself.
    virtual void ActivateAsync() = 0;
    /// The keys of the values held now.
    virtual std::vector<std::string> Keys() const = 0;
    /// The value of `key` (an empty text when the key is not held).
    virtual RemoteConfigValue GetValue(const std::string& key) const = 0;
    /// Logs one analytics event with its parameters, in order.
    virtual void LogEvent(const std::string& name,
                          const std::vector<AnalyticsParameter>& parameters = {}) = 0;
};

}  // namespace hr

template <>
struct hr::EnumNames<hr::DependencyStatus> {
    static constexpr std::array<std::string_view, 8> names{
        "Available",           "UnavailableDisabled",   "UnavailableInvalid",
        "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdateRequired",
        "UnavailableUpdating", "UnavailableOther"};
};
