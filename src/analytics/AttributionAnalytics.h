#pragma once
// Starts the attribution analytics SDK and turns each paid impression and click of a mediated
// ad into the SDK's impression and click records. The first object created is Instance; it
// lives with its scene.
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Instance.h"

class AttributionAnalytics : public hr::Component {
  public:
    /// Reads the defaults of the fields from the "AttributionAnalytics" settings.
    AttributionAnalytics();

    /// The first attribution object created while it lives; null when there is none.
    static AttributionAnalytics* Instance() { return instance_.Get(); }

    std::string attributionAppKey;
    std::string attributionUserId;  ///< not read by any operation
    bool isDebugMode = true;
    bool autoInitializeOnStart = true;

    /// Pre-initialises and initialises the SDK with attributionAppKey.
    void InitializeAttribution();
    void TrackAdImpression(const std::string& mediation_platform, const std::string& ad_network,
                           const std::string& adFormat, const std::string& adUnitId,
                           const std::string& placementId, double ecpm,
                           const std::string& curr_type, bool isAdShown);
    void TrackAdClick(const std::string& mediation_platform, const std::string& ad_network,
                      const std::string& adFormat, const std::string& adUnitId);

    /// The SDK's ad type for a mediation format label (exact case): BANNER 5, INTER 3,
    /// REWARDED 1, APPOPEN 2, MREC 10, anything else 0.
    static int AdTypeCode(std::string_view formatLabel);

  protected:
    void Awake() override;
    void Start() override;

  private:
    static void OnInitCompleted(int code);
    inline static hr::InstanceHandle<AttributionAnalytics> instance_;
};
