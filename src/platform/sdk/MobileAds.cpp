#include "platform/sdk/MobileAds.h"

#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxMobileAds.h"

namespace hr::mobileads {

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
    return Runtime::Get().Service<MobileAds>();
}

std::unique_ptr<MobileAds> MobileAds::MakeDefault(Runtime& runtime) {
    return std::make_unique<SandboxMobileAds>(runtime);
}

void MobileAds::Install(std::unique_ptr<MobileAds> sdk) {
    Runtime::Get().SetService<MobileAds>(std::move(sdk));
}

}  // namespace hr::mobileads
