/*
 * Stands in for the attribution service by answering Init with a result code and writing each
 * tracked ad event to a local file. PreInit only sets a flag that Init checks; tracking does not
 * depend on either.
 */
#include "platform/sdk/sandbox/SandboxAttributionSdk.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace hr {

SandboxAttributionSdk::SandboxAttributionSdk(Runtime& runtime)
    : runtime_(runtime), timer_(runtime), records_(runtime, kRecordsFile) {}

void SandboxAttributionSdk::PreInit(const std::string& /*appKey*/) {
    preInitialized_ = true;
}

void SandboxAttributionSdk::Init(const std::string& appKey, const AttributionConfig& config) {
    ++initCalls_;
    debug_ = config.debug;
    // The configured code counts only when both checks pass; a missing PreInit (101) wins over an
    // empty key (102).
    int code = runtime_.settings().Get("sandbox.attribution.initCode", 0);
    if (!preInitialized_)
        code = 101;
    else if (appKey.empty())
        code = 102;
    if (config.logging) Log::Info("[sandbox] attribution initialising");
    // The callback and code are captured by value because config is only a reference and may be
    // gone when the timer fires.
    timer_.After(0, [done = config.onInitCompleted, code] {
        if (done) done(code);
    });
}

void SandboxAttributionSdk::TrackAdImpression(const AttributionImpression& i) {
    nlohmann::ordered_json line;
    line["kind"] = "impression";
    line["adPlatform"] = i.adPlatform;
    line["mediationPlatform"] = i.mediationPlatform;
    line["adAppId"] = i.adAppId;
    // Masked before it reaches the record, so the raw ad id is not written to this field.
    line["adId"] = MaskIdentifier(i.adId);
    line["adType"] = i.adType;
    line["ecpm"] = i.ecpm;
    line["currencyType"] = i.currencyType;
    line["rendered"] = i.rendered;
    line["customProperties"] = i.customProperties;
    records_.Append(line);
}

void SandboxAttributionSdk::TrackAdClick(const AttributionClick& c) {
    nlohmann::ordered_json line;
    line["kind"] = "click";
    line["adPlatform"] = c.adPlatform;
    line["adType"] = c.adType;
    line["adId"] = MaskIdentifier(c.adId);
    line["mediationPlatform"] = c.mediationPlatform;
    line["customProperties"] = c.customProperties;
    records_.Append(line);
}

}  // namespace hr
