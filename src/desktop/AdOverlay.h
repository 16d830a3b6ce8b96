#pragma once
// The sandbox ads drawn over the game: banners and 300 × 250 medium rectangles at their
// positions, and the full-screen interstitial, app-open and rewarded ads with their countdown
// and close button. The player's close or finish goes through the same SandboxAdScreen calls
// as the automation's "ad close" and "ad finish".
#include <string>
#include <vector>

#include "desktop/Painter.h"
#include "platform/ui/RectTransform.h"

namespace hr {
class Runtime;
}

namespace hr::desktop {

class AdOverlay {
  public:
    /// Draws what the sandboxes show now over a `width` × `height` screen.
    void Draw(Runtime& runtime, const Painter& painter, float width, float height);
    /// True while a full-screen ad covers the game (nothing below takes the pointer).
    bool Covering() const { return covering_; }
    /// A press at (x, y): true when an ad took it (closed, finished or clicked).
    bool Press(Runtime& runtime, float x, float y);

    enum class Action { Close, Click, ClickBanner, ClickMRec };
    struct Hit {
        UiRect rect;
        Action action;
    };
    /// The pressable places drawn last, topmost last.
    const std::vector<Hit>& Hits() const { return hits_; }
    /// Where the banners and MRECs were drawn last (pixels).
    const std::vector<UiRect>& Slots() const { return slots_; }

    /// What a sandbox view of `width` × `height` points reads: it says what it is by its size,
    /// as a real ad shows by its shape (an MREC is 300 × 250, whatever unit it loaded).
    static std::string ViewLabel(int width, int height, bool mediated);

  private:
    void DrawFullScreen(Runtime& runtime, const Painter& painter, float width, float height);
    std::vector<Hit> hits_;
    std::vector<UiRect> slots_;
    bool covering_ = false;
};

}  // namespace hr::desktop
