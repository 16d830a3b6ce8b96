#include "platform/sdk/MobileAds.h"

#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxMobileAds.h"

namespace hr::mobileads {

namespace {
// The current runtime's SDK.
struct Slot {
    std::unique_ptr<MobileAds> sdk;
};
}  // namespace

const char* AdPositionText(AdPosition position) {
    static constexpr std::array<std::string_view, 7> texts{
        "top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right", "center"};
    return EnumText(texts, position, "top").data();
}

MobileAds& MobileAds::Get() {
    Runtime& runtime = Runtime::Get();
    Slot& slot = runtime.Service<Slot>();
    if (!slot.sdk) slot.sdk = std::make_unique<SandboxMobileAds>(runtime);
    return *slot.sdk;
}

void MobileAds::Install(std::unique_ptr<MobileAds> sdk) {
    Runtime::Get().Service<Slot>().sdk = std::move(sdk);
}

}  // namespace hr::mobileads
