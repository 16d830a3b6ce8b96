/*
 * Gives banner positions their text form and connects the mobile-ads SDK to the current runtime,
 * either a default sandbox or an installed one.
 */
#include "platform/sdk/MobileAds.h"

#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxMobileAds.h"

namespace hr::mobileads {

const char* AdPositionText(AdPosition position) {
    // Same order as AdPosition, whose value is the index; an outside value reads "top".
    static constexpr std::array<std::string_view, 7> texts{
        "top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right", "center"};
    return EnumText(texts, position, "top").data();
}

MobileAds& MobileAds::Get() {
    return Runtime::Get().Service<MobileAds>();
}

std::unique_ptr<MobileAds> MobileAds::MakeDefault(Runtime& runtime) {
    return std::make_unique<SandboxMobileAds>(runtime);
}

void MobileAds::Install(std::unique_ptr<MobileAds> sdk) {
    Runtime::Get().SetService<MobileAds>(std::move(sdk));
}

}  // namespace hr::mobileads
