/*
 * Starts the cloud service once its dependencies check out, and keeps the result in one state
 * object per runtime which the static methods share. Start asks for the check, the answer leads to
 * Initialize, and that begins the remote configuration fetch before it marks the service ready.
 * Readiness and the table arrive separately: event logging depends on the first, the switches on
 * the second.
 */
#include "analytics/CloudServicesManager.h"

#include <set>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace {

// The class-wide state, one per runtime.
struct CloudState {
    bool isReady = false;
    hr::Signal<> onInitialized;
    std::optional<RemoteConfigTable> remoteConfigData;
    std::set<std::string> reportedUnreadable;  // switches whose value was logged as unreadable
};

// The state belongs to the runtime, so a new runtime starts not ready and without a table.
CloudState& State() {
    return hr::Runtime::Get().Service<CloudState>();
}

}  // namespace

bool CloudServicesManager::isReady() {
    return State().isReady;
}

hr::Signal<>& CloudServicesManager::OnInitializedEvent() {
    return State().onInitialized;
}

const std::optional<RemoteConfigTable>& CloudServicesManager::remoteConfigData() {
    return State().remoteConfigData;
}

bool CloudServicesManager::IsRemoteSwitchOn(const std::string& key) {
    CloudState& state = State();
    // Before the first fetch ends there is nothing to read, so the switch counts as on.
    if (!state.remoteConfigData) return true;
    const auto it = state.remoteConfigData->find(key);
    if (it == state.remoteConfigData->end()) return true;
    if (const std::optional<bool> on = it->second.BooleanValue()) return *on;
    // insert reports true only for a key not yet in the set, so repeated queries log one line per
    // key.
    if (state.reportedUnreadable.insert(key).second)
        hr::Log::Error("Remote value of " + key + " is neither true nor false ('" +
                       it->second.stringValue + "'); the interstitial stays on");
    return true;
}

void CloudServicesManager::LogEvent(const std::string& name, const std::string& parameterName,
                                    const std::string& parameterValue) {
    if (!isReady()) return;
    hr::CloudServices::Get().LogEvent(name, {{parameterName, parameterValue}});
}

void CloudServicesManager::LogEvent(const std::string& name) {
    if (!isReady()) return;
    hr::CloudServices::Get().LogEvent(name);
}

void CloudServicesManager::Awake() {
    hr::Runtime::Get().DontDestroyOnLoad(gameObject());
}

void CloudServicesManager::Start() {
    // The answer comes on the main thread; the state it changes is class-wide, so it does not
    // depend on this object still being there.
    hr::CloudServices::Get().CheckAndFixDependenciesAsync([](hr::DependencyStatus status) {
        if (status == hr::DependencyStatus::Available) {
            Initialize();
            return;
        }
        hr::Log::Error(std::string("Could not resolve all cloud services dependencies: ") +
                       hr::DependencyStatusName(status));
    });
}

void CloudServicesManager::Initialize() {
    // Only starts the fetch: a listener of the event below may still find the table absent.
    FetchRemoteConfig();
    CloudState& state = State();
    // Set before the event is raised, so listeners can already log events.
    state.isReady = true;
    if (!state.onInitialized.Empty()) state.onInitialized.Invoke();
    hr::Log::Info("Cloud services initialized");
}

void CloudServicesManager::FetchRemoteConfig() {
    hr::CloudServices::Get().FetchAsync(0, [](hr::TaskOutcome) {
        // Whatever the outcome, the values the service holds are read.
        hr::CloudServices& service = hr::CloudServices::Get();
        service.ActivateAsync();
        RemoteConfigTable table;
        for (const std::string& key : service.Keys()) {
            hr::RemoteConfigValue value = service.GetValue(key);
            // Logged before the move below, which may empty the string.
            hr::Log::Info("Key: " + key + " | Value: " + value.stringValue);
            table[key] = std::move(value);
        }
        // The table is filled locally and moved in whole, so readers never meet a half-filled one.
        State().remoteConfigData = std::move(table);
    });
}
