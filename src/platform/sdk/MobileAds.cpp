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
    switch (position) {
        case AdPosition::Top:
            return "top";
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::TopLeft:
            return "top-left";
        case AdPosition::TopRight:
            return "top-right";
        case AdPosition::BottomLeft:
            return "bottom-left";
        case AdPosition::BottomRight:
            return "bottom-right";
        case AdPosition::Center:
            return "center";
    }
    return "top";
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
