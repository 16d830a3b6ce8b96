#pragma once
// The sandbox attribution SDK: initialisation reports "sandbox.attribution.initCode" (default 0;
// 101 when not pre-initialised, 102 for an empty key) on the next frame, and every impression
// and click is appended as one JSON line to "attribution-records.jsonl" in the data directory
// (ad ids masked).
#include <string>

#include "platform/sdk/AttributionSdk.h"
#include "platform/sdk/sandbox/SandboxRecords.h"

namespace hr {

class Runtime;

class SandboxAttributionSdk : public AttributionSdk {
  public:
    static constexpr const char* kRecordsFile = "attribution-records.jsonl";

    explicit SandboxAttributionSdk(Runtime& runtime);

    void PreInit(const std::string& appKey) override;
    void Init(const std::string& appKey, const AttributionConfig& config) override;
    void TrackAdImpression(const AttributionImpression& impression) override;
    void TrackAdClick(const AttributionClick& click) override;

    int initCalls() const { return initCalls_; }
    bool debug() const { return debug_; }

  private:
    Runtime& runtime_;
    SandboxTimer timer_;
    JsonLinesFile records_;
    bool preInitialized_ = false;
    int initCalls_ = 0;
    bool debug_ = false;
};

}  // namespace hr
