#pragma once
// Draws the canvases of the loaded scenes (and survivors) with their widgets, and turns the
// pointer into presses, toggles, slides and scrolls on what was drawn. Rectangles come from
// the widgets' RectTransforms (platform/ui/RectTransform.h), scaled by each canvas's scaler
// for the window's size. The widgets know nothing of this.
#include <optional>
#include <string>
#include <vector>

#include "desktop/Painter.h"
#include "platform/core/Handle.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"

namespace hr {
class GameObject;
class Runtime;
}  // namespace hr

namespace hr::desktop {

class UiRenderer {
  public:
    /// Draws every canvas over a `width` × `height` pixel screen, lowest sorting order first.
    void Draw(Runtime& runtime, const Painter& painter, float width, float height);

    /// What was drawn where in the last Draw, bottom first (pixels).
    struct Drawn {
        Handle<GameObject> object;
        UiRect rect;
        bool blocks = false;  ///< catches the pointer (an image that shows, or a control)
    };
    const std::vector<Drawn>& DrawnItems() const { return drawn_; }
    /// The pixel rectangle `object` was drawn at last, if it was.
    std::optional<UiRect> DrawnRect(const GameObject& object) const;
    /// Each text of the last Draw, as laid out in its box (pixels): the size its widget asked
    /// for and how it fitted, for the texts drawn off screen in a scroll list too.
    struct LaidOutText {
        Handle<GameObject> object;
        UiRect box;
        float askedSize = 0;
        TextFit fit;
    };
    const std::vector<LaidOutText>& TextsLaidOut() const { return texts_; }

    /// Pointer input in pixels, against what was drawn last.
    void PointerDown(float x, float y);
    void PointerMove(float x, float y);
    /// True when the release pressed, flipped or let go of a control.
    bool PointerUp(float x, float y);
    void Wheel(float x, float y, float steps);
    /// The control the pointer holds down now (a pressed pedal, a dragged wheel), or null.
    GameObject* Held() const { return pressed_.Get(); }
    /// The control drawn with the hover look: the one under the pointer at its last move, as
    /// long as a click could still reach it (a modal screen shown since, as the pause screen
    /// over the HUD's buttons, takes the look away as it takes the clicks).
    GameObject* Hovered() const;
    /// Covers the screen: the pointer reaches nothing below (an ad over the game).
    void SetBlocked(bool blocked) { blocked_ = blocked; }

    // The keyboard's and controller's focus (the runtime's EventSystem holds it), among the
    // controls a click could reach: what a panel covers cannot be focused either.
    /// Tab (`step` 1) and Shift+Tab (-1).
    void FocusNext(int step);
    /// An arrow or the D-pad; on a focused slider, left and right move its handle.
    void FocusToward(float dx, float dy);
    /// Enter or the controller's A: presses or flips the focused control; true when it did.
    bool PressFocused();
    /// The player took the mouse: the focus ring hides until the next move of the focus.
    void HideFocus() { focusShown_ = false; }

  private:
    struct Xform {
        float ox = 0, oy = 0, s = 1;
        UiRect Apply(const UiRect& r) const {
            return {ox + r.x * s, oy + r.y * s, r.width * s, r.height * s};
        }
    };
    void Walk(GameObject& object, const UiRect& rect, Xform xf, const Painter& painter);
    void DrawWidgets(GameObject& object, const UiRect& px, float scale, const Painter& painter);
    GameObject* TopControl(float x, float y) const;
    GameObject* TopObject(float x, float y) const;
    void SlideTo(float x);
    /// The controls a click at their middle would reach, bottom first.
    std::vector<GameObject*> FocusTargets() const;
    void DrawFocus(const Painter& painter) const;

    struct ScrollInfo {
        Handle<ScrollRect> scroll;
        float overflowPx = 0;  // content width beyond the view
    };

    std::vector<Drawn> drawn_;
    std::vector<LaidOutText> texts_;
    std::vector<ScrollInfo> scrolls_;
    UiRect clip_;
    float textFactor_ = 1;  // the player's text size this frame
    Handle<ScrollRect> scroll_;
    Handle<GameObject> hot_;
    Handle<GameObject> pressed_;
    bool dragging_ = false;
    float downX_ = 0, downY_ = 0, scrollStart_ = 0;
    bool blocked_ = false;
    bool focusShown_ = false;
};

}  // namespace hr::desktop
