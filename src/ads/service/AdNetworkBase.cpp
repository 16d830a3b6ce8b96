/*
 * Logs an impression under the type name the concrete adapter supplies.
 */
#include "ads/service/AdNetworkBase.h"

#include "platform/core/Log.h"

namespace TovrinStudio {

void AdNetworkBase::RecordImpression() {
    hr::Log::Info("Recording ad impression for " + TypeName());
}

}  // namespace TovrinStudio
