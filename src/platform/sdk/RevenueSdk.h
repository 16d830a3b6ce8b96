#pragma once
// The ad-revenue reporting SDK: started with an application id and key, it takes one report per
// paid ad impression. RevenueSdk::Get() is the runtime's SDK (the sandbox unless another was
// installed with Runtime::SetService<RevenueSdk>).
#include <memory>
#include <string>
#include <utility>

#include "platform/sdk/MediationSdk.h"

namespace hr {

class Runtime;

/// One paid impression: who attributes it and the mediation SDK's ad info.
struct RevenueReport {
    explicit RevenueReport(std::string platform = "", std::string userId = "")
        : attributionPlatform(std::move(platform)), attributionUserId(std::move(userId)) {}
    std::string attributionPlatform;
    std::string attributionUserId;
    MediationAdInfo adInfo;
};

class RevenueSdk {
  public:
    virtual ~RevenueSdk() = default;

    /// The current runtime's SDK; the sandbox is installed on first use when none was.
    static RevenueSdk& Get();
    /// The default service of a runtime: the sandbox.
    static std::unique_ptr<RevenueSdk> MakeDefault(Runtime& runtime);

    virtual void Initialize(const std::string& appId, const std::string& appKey) = 0;
    virtual void TrackAdRevenue(const RevenueReport& report) = 0;
};

}  // namespace hr
