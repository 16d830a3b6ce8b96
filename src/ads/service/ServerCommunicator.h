#pragma once
// The HTTP exchange with the makers' ad-configuration server: fetch this application's ad
// configuration, upload one. Both block the calling (main) thread: the fetch for at most
// SERVER_REQUEST_TIME_OUT seconds.
#include <string>

namespace TovrinStudio {

class ServerCommunicator {
  public:
    ServerCommunicator() = delete;

    /// Seconds the fetch may take.
    static constexpr double SERVER_REQUEST_TIME_OUT = 4.0;
    /// Seconds the upload may take before it counts as failed.
    static constexpr double SERVER_PUSH_TIME_OUT = 30.0;

    /// The server's base address, ending in "/": the setting "ServerCommunicator.LINK_BASE".
    static std::string LINK_BASE();

    /// Fetches the configuration of `bundleId` on `platform` ("Google" or "Apple"); returns
    /// the answer's body, or "" (after an error line) on failure.
    static std::string GetNetworkIdsJson(const std::string& bundleId, const std::string& platform);
    /// Uploads a configuration as the form field `data`; returns the server's answer. Throws
    /// std::runtime_error when no answer or an HTTP error came back. A non-empty `pushToken`
    /// is sent as `Authorization: Bearer TOKEN` (and never logged).
    static std::string SyncAppWithServer(const std::string& appDataJson,
                                         const std::string& pushToken = "");
};

}  // namespace TovrinStudio
