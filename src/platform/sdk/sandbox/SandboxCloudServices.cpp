/*
 * Plays the cloud service from runtime settings. Remote values move in two steps: FetchAsync fills
 * fetched_ from the settings, and ActivateAsync copies that to active_, the only set Keys and
 * GetValue read. Logged events go to a file, apart from those values.
 */
#include "platform/sdk/sandbox/SandboxCloudServices.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace hr {

SandboxCloudServices::SandboxCloudServices(Runtime& runtime)
    : runtime_(runtime), timer_(runtime), events_(runtime, kEventsFile) {}

void SandboxCloudServices::CheckAndFixDependenciesAsync(
    std::function<void(DependencyStatus)> done) {
    const std::string name =
        runtime_.settings().Get<std::string>("sandbox.cloud.dependencies", "available");
    // A misspelt setting still produces an answer, so the caller's continuation is not left
    // waiting.
    std::optional<DependencyStatus> status = ParseDependencyStatus(name);
    if (!status) {
        Log::Error("[sandbox] cloud: unknown dependency status '" + name +
                   "', reporting UnavailableOther");
        status = DependencyStatus::UnavailableOther;
    }
    timer_.After(0, [done = std::move(done), s = *status] {
        if (done) done(s);
    });
}

std::map<std::string, std::string> SandboxCloudServices::ConfiguredValues() const {
    std::map<std::string, std::string> values;
    const nlohmann::json& config = runtime_.settings().At("sandbox.cloud.remoteConfig");
    if (config.is_null()) return values;
    if (!config.is_object()) {
        Log::Error("[sandbox] cloud: sandbox.cloud.remoteConfig is not an object; no values");
        return values;
    }
    for (const auto& [key, value] : config.items()) {
        // Non-text scalars are stored as their JSON text: true becomes "true" and 1 becomes "1",
        // both of which BooleanValue reads as true. Arrays, objects and nulls are dropped one by
        // one; the other keys stay.
        if (value.is_string())
            values[key] = value.get<std::string>();
        else if (value.is_boolean() || value.is_number())
            values[key] = value.dump();
        else
            Log::Error("[sandbox] cloud: remote value '" + key + "' is not a text; left out");
    }
    return values;
}

void SandboxCloudServices::FetchAsync(double /*cacheExpirationSeconds*/,
                                      std::function<void(TaskOutcome)> done) {
    const std::string outcomeText =
        runtime_.settings().Get<std::string>("sandbox.cloud.fetchOutcome", "completed");
    TaskOutcome outcome = TaskOutcome::Completed;
    if (outcomeText == "faulted")
        outcome = TaskOutcome::Faulted;
    else if (outcomeText == "canceled")
        outcome = TaskOutcome::Canceled;
    else if (outcomeText != "completed")
        Log::Error("[sandbox] cloud: unknown fetch outcome '" + outcomeText +
                   "', completing the fetch");
    const double seconds = runtime_.settings().Get("sandbox.cloud.fetchSeconds", 1.0);
    // The outcome is fixed when the fetch is requested, but the values are read when the timer
    // fires, so settings changed during the wait are picked up.
    timer_.After(seconds, [this, outcome, done = std::move(done)] {
        // A faulted or canceled fetch leaves the earlier fetched values in place.
        if (outcome == TaskOutcome::Completed) fetched_ = ConfiguredValues();
        if (done) done(outcome);
    });
}

// Replaces the whole active set and does not merge, so a key absent from the last completed fetch
// disappears.
void SandboxCloudServices::ActivateAsync() {
    // Activation is local and ends at once.
    active_ = fetched_;
}

std::vector<std::string> SandboxCloudServices::Keys() const {
    std::vector<std::string> keys;
    for (const auto& [key, value] : active_)
        keys.push_back(key);
    return keys;
}

RemoteConfigValue SandboxCloudServices::GetValue(const std::string& key) const {
    const auto it = active_.find(key);
    // A missing key and a key holding an empty text look the same to the caller.
    return RemoteConfigValue{it == active_.end() ? std::string() : it->second};
}

void SandboxCloudServices::LogEvent(const std::string& name,
                                    const std::vector<AnalyticsParameter>& parameters) {
    // Starts as an object so that an event without parameters is written as {} and not null.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // Texts stay JSON strings and numbers stay JSON numbers; when a name repeats, the later value
    // wins.
    for (const AnalyticsParameter& p : parameters)
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    nlohmann::ordered_json line;
    line["name"] = name;
    line["parameters"] = std::move(params);
    events_.Append(line);
}

}  // namespace hr
