#pragma once
// Applies the ad-configuration server's fetch answer over the configuration in force.
#include <string>
#include <string_view>

#include "ads/service/AdConfiguration.h"

namespace TovrinStudio {

/// Applies `body` (the fetch answer) over `config`, key by key in this order: hide_ads with
/// serving_affected_version, ad_show_mechanism, app_open_ad, app_open_after_inter_status,
/// scenes, ids. `appVersion` is the application's version text that serving_affected_version
/// is matched against. Returns "" when the whole answer was applied; otherwise what was wrong:
/// the keys before the bad one stay applied, the bad one and the rest are not.
std::string ApplyServerAnswer(std::string_view body, std::string_view appVersion,
                              AdConfiguration& config);

}  // namespace TovrinStudio
