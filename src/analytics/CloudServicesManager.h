#pragma once
// Brings up the cloud analytics and remote-configuration service, fetches the remote
// configuration once per launch and publishes every key in one class-wide table, and offers two
// guarded event loggers. The screens read their interstitial switches with IsRemoteSwitchOn.
// Its state is class-wide (per runtime); the object survives screen changes.
#include <map>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/sdk/CloudServices.h"

/// Remote key of the main menu's loading-screen interstitial switch.
inline constexpr const char* kMainMenuInterEnabled = "main_menu_inter_enabled";
/// Remote key of the level selection's loading-screen interstitial switch.
inline constexpr const char* kLevelSelectionInterEnabled = "level_selection_inter_enabled";
/// Remote key of the truck selection's loading-screen interstitial switch.
inline constexpr const char* kPlayerSelectionInterEnabled = "player_selection_inter_enabled";

using RemoteConfigTable = std::map<std::string, hr::RemoteConfigValue>;

class CloudServicesManager : public hr::Component {
  public:
    /// The service reported all its dependencies available (set once, never cleared).
    static bool isReady();
    /// Raised once when the service is initialised.
    static hr::Signal<>& OnInitializedEvent();
    /// Every remote key with its value; absent until the first fetch has finished.
    static const std::optional<RemoteConfigTable>& remoteConfigData();

    /// A screen's remote switch: false only when the table holds `key` with a false reading.
    /// Absent table, missing key or an unreadable value count as on (the last logs one line).
    static bool IsRemoteSwitchOn(const std::string& key);

    /// Logs `name` with one text parameter when isReady; otherwise drops it.
    static void LogEvent(const std::string& name, const std::string& parameterName,
                         const std::string& parameterValue);
    /// Logs `name` without parameters when isReady; otherwise drops it.
    static void LogEvent(const std::string& name);

  protected:
    void Awake() override;
    void Start() override;

  private:
    static void Initialize();
    static void FetchRemoteConfig();
};
