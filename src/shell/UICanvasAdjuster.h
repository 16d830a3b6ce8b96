#pragma once
// Picks the canvas scaler's match factor for pad-shaped or phone-shaped screens at start.
#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"

enum class GameOrientation { Landscape = 0, Portrait = 1 };

class UICanvasAdjuster : public hr::Component {
  public:
    GameOrientation gameOrientation = GameOrientation::Portrait;
    float matchWidthHieght_Pad = 0;
    float matchWidthHieght_Phone = 1;

    /// The factor for a screen of `width` × `height` pixels: landscape screens less than twice
    /// as wide as high and portrait screens wider than 1500 pixels are pads.
    float FactorFor(int width, int height) const;

  protected:
    void Start() override;

  private:
    hr::Handle<hr::CanvasScaler> canvasScaler;
};
