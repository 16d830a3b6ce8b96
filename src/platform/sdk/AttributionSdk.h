#pragma once
// The attribution analytics SDK: started with the application key, it takes ad impression and
// ad click records. AttributionSdk::Get() is the runtime's SDK (the sandbox unless another was
// installed with Runtime::SetService<AttributionSdk>).
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace hr {

class Runtime;

/// How the SDK is started. Options the game does not use stay empty or false.
struct AttributionConfig {
    bool debug = false;
    bool logging = false;
    bool autoTrackSession = false;
    std::string distinctId;
    std::string channel;
    /// Runs once initialisation ends, with its result code (0 is success).
    std::function<void(int)> onInitCompleted;
};

struct AttributionImpression {
    std::string adPlatform;
    std::string mediationPlatform;
    std::string adAppId;
    std::string adId;
    int adType = 0;
    double ecpm = 0;
    std::string currencyType;
    bool rendered = false;
    std::map<std::string, std::string> customProperties;
};

struct AttributionClick {
    std::string adPlatform;
    int adType = 0;
    std::string adId;
    std::string mediationPlatform;
    std::map<std::string, std::string> customProperties;
};

class AttributionSdk {
  public:
    virtual ~AttributionSdk() = default;

    /// The current runtime's SDK; the sandbox is installed on first use when none was.
    static AttributionSdk& Get();
    /// The default service of a runtime: the sandbox.
    static std::unique_ptr<AttributionSdk> MakeDefault(Runtime& runtime);

    virtual void PreInit(const std::string& appKey) = 0;
    /// Starts the SDK; config.onInitCompleted runs later on the main thread.
    virtual void Init(const std::string& appKey, const AttributionConfig& config) = 0;
    virtual void TrackAdImpression(const AttributionImpression& impression) = 0;
    virtual void TrackAdClick(const AttributionClick& click) = 0;
};

}  // namespace hr
