/*
 * Forwards the application's id and key to the revenue SDK's initialisation.
 */
#include "analytics/RevenueReportingManager.h"

#include "platform/sdk/RevenueSdk.h"

void RevenueReportingManager::initialize(const std::string& appID, const std::string& appKey) {
    hr::RevenueSdk::Get().Initialize(appID, appKey);
}
