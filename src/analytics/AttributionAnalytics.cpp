/*
 * Feeds the attribution SDK from a scene component. Settings fill the fields at construction,
 * Start runs the SDK's two-step start-up if the switch is on, and the tracking methods copy their
 * arguments into a record and submit it. Both take the type number from AdTypeCode, so an
 * impression and a click of one format carry the same number. The start-up outcome is not stored;
 * it shows only in the log.
 */
#include "analytics/AttributionAnalytics.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/sdk/AttributionSdk.h"

// The second argument of each Get is the value used when the setting is absent: empty keys, both
// switches on.
AttributionAnalytics::AttributionAnalytics() {
    const hr::Settings& s = hr::Runtime::Get().settings();
    attributionAppKey = s.Get<std::string>("AttributionAnalytics.attributionAppKey", "");
    attributionUserId = s.Get<std::string>("AttributionAnalytics.attributionUserId", "");
    isDebugMode = s.Get("AttributionAnalytics.isDebugMode", true);
    autoInitializeOnStart = s.Get("AttributionAnalytics.autoInitializeOnStart", true);
}

void AttributionAnalytics::Awake() {
    // A later object leaves the handle alone while the first one lives.
    if (!instance_) instance_ = this;
}

void AttributionAnalytics::Start() {
    if (autoInitializeOnStart) InitializeAttribution();
}

void AttributionAnalytics::InitializeAttribution() {
    hr::AttributionSdk& sdk = hr::AttributionSdk::Get();
    // PreInit has to come before Init, with the same key; otherwise the SDK answers with code 101.
    sdk.PreInit(attributionAppKey);
    hr::AttributionConfig config;
    config.debug = isDebugMode;
    config.logging = true;
    // A static member, so the callback needs no living component when the answer arrives.
    config.onInitCompleted = &AttributionAnalytics::OnInitCompleted;
    sdk.Init(attributionAppKey, config);
}

void AttributionAnalytics::OnInitCompleted(int code) {
    switch (code) {
        case 0:
            hr::Log::Info("Initialization success");
            break;
        case 101:
            hr::Log::Error("Initialization failed, as pre-initialization is not called");
            break;
        case 102:
            hr::Log::Error("Initialization failed, due to illegal appkey");
            break;
        case 103:
            hr::Log::Error("Initialization failed, due to null context");
            break;
        case 104:
            hr::Log::Error("\tInitialization failed, due to missing distinct_id");
            break;
        // Other codes leave no line in the log.
        default:
            break;
    }
}

int AttributionAnalytics::AdTypeCode(std::string_view formatLabel) {
    if (formatLabel == "BANNER") return 5;
    if (formatLabel == "INTER") return 3;
    if (formatLabel == "REWARDED") return 1;
    if (formatLabel == "APPOPEN") return 2;
    if (formatLabel == "MREC") return 10;
    // An unlisted label is not an error: "inter" gives 0 and the record is still submitted.
    return 0;
}

void AttributionAnalytics::TrackAdImpression(const std::string& mediation_platform,
                                             const std::string& ad_network,
                                             const std::string& adFormat,
                                             const std::string& adUnitId,
                                             const std::string& /*placementId*/, double ecpm,
                                             const std::string& curr_type, bool isAdShown) {
    hr::AttributionImpression record;
    record.adPlatform = ad_network;
    record.mediationPlatform = mediation_platform;
    record.adId = adUnitId;
    record.adType = AdTypeCode(adFormat);
    // Passed on without conversion, so the amount must already be in curr_type.
    record.ecpm = ecpm;
    record.currencyType = curr_type;
    record.rendered = isAdShown;
    hr::AttributionSdk::Get().TrackAdImpression(record);
    // "INTER" logs type 3; the line means handed over, not accepted.
    hr::Log::Info(adFormat + " Ad Impression event submitted " + std::to_string(record.adType));
}

void AttributionAnalytics::TrackAdClick(const std::string& mediation_platform,
                                        const std::string& ad_network, const std::string& adFormat,
                                        const std::string& adUnitId) {
    hr::AttributionClick record;
    record.adPlatform = ad_network;
    record.adType = AdTypeCode(adFormat);
    record.adId = adUnitId;
    record.mediationPlatform = mediation_platform;
    hr::AttributionSdk::Get().TrackAdClick(record);
    hr::Log::Info(adFormat + " Ad Click event submitted " + std::to_string(record.adType));
}
