#pragma once
// The sandbox ad-revenue reporting SDK: every report is appended as one JSON line to
// "revenue-records.jsonl" in the data directory (identifiers masked).
#include <string>

#include "platform/sdk/RevenueSdk.h"
#include "platform/sdk/sandbox/SandboxRecords.h"

namespace hr {

class Runtime;

class SandboxRevenueSdk : public RevenueSdk {
  public:
    static constexpr const char* kRecordsFile = "revenue-records.jsonl";

    explicit SandboxRevenueSdk(Runtime& runtime);

    void Initialize(const std::string& appId, const std::string& appKey) override;
    void TrackAdRevenue(const RevenueReport& report) override;

    bool initialized() const { return initialized_; }

  private:
    JsonLinesFile records_;
    bool initialized_ = false;
};

}  // namespace hr
