/*
 * Turns each revenue report into one JSON line, masking the user and ad unit identifiers, and
 * appends it whether or not initialisation succeeded.
 */
#include "platform/sdk/sandbox/SandboxRevenueSdk.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace hr {

SandboxRevenueSdk::SandboxRevenueSdk(Runtime& runtime) : records_(runtime, kRecordsFile) {}

void SandboxRevenueSdk::Initialize(const std::string& appId, const std::string& appKey) {
    // Both values must be non-empty; a later call with either one missing sets this back to false.
    initialized_ = !appId.empty() && !appKey.empty();
    Log::Info(initialized_ ? "[sandbox] revenue reporter initialised"
                           : "[sandbox] revenue reporter: application id or key missing");
}

void SandboxRevenueSdk::TrackAdRevenue(const RevenueReport& report) {
    const MediationAdInfo& ad = report.adInfo;
    // The ordered type writes the fields in the order they are assigned below.
    nlohmann::ordered_json line;
    line["attributionPlatform"] = report.attributionPlatform;
    line["attributionUserId"] = MaskIdentifier(report.attributionUserId);
    line["adUnitIdentifier"] = MaskIdentifier(ad.adUnitIdentifier);
    line["adFormat"] = ad.adFormat;
    line["networkName"] = ad.networkName;
    line["placement"] = ad.placement;
    line["revenue"] = ad.revenue;
    line["initialized"] = initialized_;
    records_.Append(line);
}

}  // namespace hr
