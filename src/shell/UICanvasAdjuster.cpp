/*
 * Reads the screen size once at start and sets the canvas scaler's match factor from it.
 */
#include "shell/UICanvasAdjuster.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"

float UICanvasAdjuster::FactorFor(int width, int height) const {
    bool pad = false;
    // The landscape ratio is an integer division: 2048 × 1536 gives 1, a pad, while 2340 × 1080
    // gives 2, a phone.
    if (gameOrientation == GameOrientation::Landscape)
        pad = height > 0 && width / height < 2;  // a screen of no height is no pad
    else
        pad = width > 1500;
    return pad ? matchWidthHieght_Pad : matchWidthHieght_Phone;
}

void UICanvasAdjuster::Start() {
    canvasScaler = GetComponent<hr::CanvasScaler>();
    if (!canvasScaler) {
        hr::Log::Error("Canvas adjuster " + gameObject().Path() + " has no canvas scaler");
        return;
    }
    canvasScaler->matchWidthOrHeight =
        FactorFor(hr::Device::ScreenWidth(), hr::Device::ScreenHeight());
}
