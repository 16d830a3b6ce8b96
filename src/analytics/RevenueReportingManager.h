#pragma once
// Starts the ad-revenue reporting SDK; the mediation manager then hands it every paid
// impression.
#include <string>

class RevenueReportingManager {
  public:
    /// Passes the application id and key to the SDK's initialisation.
    static void initialize(const std::string& appID, const std::string& appKey);
};
