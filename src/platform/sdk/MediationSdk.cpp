/*
 * Turns formats, error codes and ad infos into text for logs and reports, and connects the SDK to
 * its runtime.
 */
#include "platform/sdk/MediationSdk.h"

#include <cstdio>
#include <memory>

#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxMediationSdk.h"

namespace hr {

const char* MediationFormatLabel(MediationFormat format) {
    // Indexed by the enum's value, so the order must follow MediationFormat.
    static constexpr std::array<std::string_view, kMediationFormatCount> labels{
        "BANNER", "INTER", "REWARDED", "APPOPEN", "MREC"};
    return EnumText(labels, format, "").data();
}

std::string MediationErrorCodeName(MediationErrorCode code) {
    // Codes are sparse, so they are looked up by value; an unlisted -7 reads "UnknownError(-7)".
    if (const auto name = FindEnumName(code)) return std::string(*name);
    return "UnknownError(" + std::to_string(static_cast<int>(code)) + ")";
}

std::string MediationAdInfo::ToString() const {
    char revenueText[32];
    // Keeps six significant digits, so a small revenue such as 0.0123456789 still reads 0.0123457.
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
