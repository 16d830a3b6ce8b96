#pragma once
// The sandbox cloud service. Settings: "sandbox.cloud.dependencies" ("available" or the name of
// a failure such as "UnavailableMissing"), "sandbox.cloud.remoteConfig" (an object of key to
// text) delivered "sandbox.cloud.fetchSeconds" after a fetch, "sandbox.cloud.fetchOutcome"
// ("completed", "faulted" or "canceled"; a fetch that is not completed delivers nothing new).
// Analytics events are appended as {"name": ..., "parameters": {...}} lines to
// "analytics-events.jsonl" in the data directory.
#include <map>
#include <string>

#include "platform/sdk/CloudServices.h"
#include "platform/sdk/sandbox/SandboxRecords.h"

namespace hr {

class Runtime;

class SandboxCloudServices : public CloudServices {
  public:
    static constexpr const char* kEventsFile = "analytics-events.jsonl";

    explicit SandboxCloudServices(Runtime& runtime);

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void FetchAsync(double cacheExpirationSeconds, std::function<void(TaskOutcome)> done) override;
    void ActivateAsync() override;
    std::vector<std::string> Keys() const override;
    RemoteConfigValue GetValue(const std::string& key) const override;
    void LogEvent(const std::string& name,
                  const std::vector<AnalyticsParameter>& parameters = {}) override;

  private:
    std::map<std::string, std::string> ConfiguredValues() const;

    Runtime& runtime_;
    SandboxTimer timer_;
    JsonLinesFile events_;
    std::map<std::string, std::string> fetched_;
    std::map<std::string, std::string> active_;
};

}  // namespace hr
