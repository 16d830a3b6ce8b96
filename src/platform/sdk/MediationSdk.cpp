#include "platform/sdk/MediationSdk.h"

#include <cstdio>
#include <memory>

#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxMediationSdk.h"

namespace hr {

const char* MediationFormatLabel(MediationFormat format) {
    switch (format) {
        case MediationFormat::Banner:
            return "BANNER";
        case MediationFormat::Interstitial:
            return "INTER";
        case MediationFormat::Rewarded:
            return "REWARDED";
        case MediationFormat::AppOpen:
            return "APPOPEN";
        case MediationFormat::MRec:
            return "MREC";
    }
    return "";
}

std::string MediationErrorCodeName(MediationErrorCode code) {
    switch (code) {
        case MediationErrorCode::Unspecified:
            return "Unspecified";
        case MediationErrorCode::NoFill:
            return "NoFill";
        case MediationErrorCode::AdLoadFailed:
            return "AdLoadFailed";
        case MediationErrorCode::AdDisplayFailed:
            return "AdDisplayFailed";
        case MediationErrorCode::InvalidAdUnitId:
            return "InvalidAdUnitId";
        case MediationErrorCode::NetworkError:
            return "NetworkError";
        case MediationErrorCode::NetworkTimeout:
            return "NetworkTimeout";
        case MediationErrorCode::NoNetwork:
            return "NoNetwork";
        case MediationErrorCode::FullscreenAdAlreadyShowing:
            return "FullscreenAdAlreadyShowing";
        case MediationErrorCode::FullscreenAdNotReady:
            return "FullscreenAdNotReady";
        case MediationErrorCode::SdkNotInitialized:
            return "SdkNotInitialized";
    }
    return "UnknownError(" + std::to_string(static_cast<int>(code)) + ")";
}

std::string MediationAdInfo::ToString() const {
    char revenueText[32];
    std::snprintf(revenueText, sizeof revenueText, "%.6g", revenue);
    return "[format: " + adFormat + ", network: " + networkName + ", placement: " + placement +
           ", revenue: " + revenueText + " USD]";
}

MediationSdk& MediationSdk::Get() {
    return Runtime::Get().Service<MediationSdk>();
}

std::unique_ptr<MediationSdk> MediationSdk::MakeDefault(Runtime& runtime) {
    return std::make_unique<SandboxMediationSdk>(runtime);
}

}  // namespace hr
