/*
 * Draws the canvases through a Painter and turns pointer and focus input into presses, toggles,
 * slides and scrolling. Draw walks each canvas's object tree, parents before children, and records
 * the visible rectangle of what it draws in drawn_, back to front. The input methods search that
 * list, so they answer for the last frame drawn and find nothing before the first. A pointer
 * gesture runs from PointerDown through PointerMove to PointerUp, sharing pressed_, scroll_ and
 * dragging_. Focus movement picks among the controls the pointer could reach too, and keeps its
 * choice in the EventSystem.
 */
#include "desktop/UiRenderer.h"

#include <algorithm>

#include "desktop/FocusMoves.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputRouting.h"
#include "platform/ui/TextScale.h"
#include "platform/ui/Widgets.h"

namespace hr::desktop {

namespace {

// The button colour when its image leaves the look open (white): warm orange.
constexpr Color kButton{0.97f, 0.55f, 0.1f, 1};
// Also fills the covered part of a slider's track, so a change here recolours both.
constexpr Color kToggleOn{0.2f, 0.68f, 0.3f, 1};
constexpr Color kToggleOff{0.36f, 0.4f, 0.46f, 1};

// Rectangles that don't overlap give a width or height of 0, never a negative one; DrawWidgets
// relies on this to leave out clipped objects.
UiRect Intersect(const UiRect& a, const UiRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The component if the object has one and it is enabled, otherwise null. Whether the object itself
// is active is not checked.
template <class T>
T* Live(const GameObject& o) {
    T* t = o.GetComponent<T>();
    return t && t->enabled() ? t : nullptr;
}

// Starts with the object itself and climbs, so a press on a picture inside a button counts for the
// button. Controls that are not interactable are found as well; callers check that where it
// matters.
GameObject* ControlAbove(GameObject* o) {
    for (; o; o = o->parent())
        if (Live<Button>(*o) || Live<Toggle>(*o) || Live<Slider>(*o)) return o;
    return nullptr;
}

ScrollRect* ScrollAbove(GameObject* o) {
    for (; o; o = o->parent())
        if (ScrollRect* s = Live<ScrollRect>(*o)) return s;
    return nullptr;
}

}  // namespace

void UiRenderer::Draw(Runtime& runtime, const Painter& painter, float width, float height) {
    drawn_.clear();
    texts_.clear();
    scrolls_.clear();
    clip_ = {0, 0, width, height};
    // The player's text size; the laid-out size where the game sets none.
    const TextScale* textScale = runtime.FindService<TextScale>();
    textFactor_ = textScale ? textScale->factor() : 1;
    for (Canvas* c : CanvasesInDrawOrder(runtime)) {
        float s = 1;
        if (const CanvasScaler* scaler = c->GetComponent<CanvasScaler>())
            s = CanvasScaleFactor(scaler->referenceWidth, scaler->referenceHeight,
                                  scaler->matchWidthOrHeight, width, height);
        // The canvas is laid out in its own units: a 1920 pixel wide window at scale 1.5 gives
        // 1280 units, which Xform turns back into pixels.
        const UiRect units{0, 0, width / s, height / s};
        Walk(c->gameObject(), units, Xform{0, 0, s}, painter);
    }
    // Comes after all canvases, because it looks the focused object up in the finished drawn_ list
    // and its ring must lie on top.
    DrawFocus(painter);
}

void UiRenderer::Walk(GameObject& o, const UiRect& rect, Xform xf, const Painter& painter) {
    if (!o.activeSelf()) return;
    const float k = o.transform.localScale().x;
    // An object scaled down to nothing is skipped with its whole subtree, so it takes no input
    // either.
    if (k <= 0.001f) return;
    if (k != 1) {
        const float cx = rect.x + rect.width * 0.5f, cy = rect.y + rect.height * 0.5f;
        // Shifts the origin so that scaling keeps the centre in place. With x 100, width 200,
        // scale 1 and k 0.5, the origin moves by 100 and the edges land at 150 and 250, still
        // centred on 200.
        xf = {xf.ox + xf.s * cx * (1 - k), xf.oy + xf.s * cy * (1 - k), xf.s * k};
    }
    const UiRect px = xf.Apply(rect);
    // Drawn before the children, so they cover it and come later in drawn_. The clip is still the
    // parent's here: a scroll area narrows it for its children, not for itself.
    DrawWidgets(o, px, xf.s, painter);

    const ScrollRect* scroll = Live<ScrollRect>(o);
    const GridLayout* grid = o.GetComponent<GridLayout>();
    UiRect content = rect;
    if (grid) {
        int count = 0;
        // Counts active children only, as the loop below hands out cells only to those.
        for (const auto& child : o.children())
            count += child->activeSelf() ? 1 : 0;
        const Vec2 size = grid->ContentSize(count);
        if (scroll && size.x > rect.width) {
            // Content 1000 wide in a 600 wide rectangle overflows by 400; at position 0.25 it is
            // moved 100 to the left. The overflow is stored in pixels, since PointerMove measures
            // drags in pixels.
            const float overflow = size.x - rect.width;
            content.x -= overflow * std::clamp(scroll->horizontalNormalizedPosition, 0.0f, 1.0f);
            content.width = size.x;
            scrolls_.push_back(
                {Handle<ScrollRect>(const_cast<ScrollRect*>(scroll)), overflow * xf.s});
        }
    }
    const UiRect savedClip = clip_;
    if (scroll) {
        // clip_ repeats the painter's clip for our own records, so hit testing agrees with what is
        // visible. Both must be restored together after the children.
        clip_ = Intersect(clip_, px);
        painter.list->PushClipRect({clip_.x, clip_.y},
                                   {clip_.x + clip_.width, clip_.y + clip_.height}, true);
    }
    int index = 0;
    for (const auto& child : o.children()) {
        if (!child->activeSelf()) continue;
        const UiRect childRect = grid ? grid->CellRect(content, index++)
                                      : LayoutRect(content, child->GetComponent<RectTransform>());
        Walk(*child, childRect, xf, painter);
    }
    if (scroll) {
        painter.list->PopClipRect();
        clip_ = savedClip;
    }
}

void UiRenderer::DrawWidgets(GameObject& o, const UiRect& px, float scale, const Painter& painter) {
    const ImVec2 min{px.x, px.y}, max{px.x + px.width, px.y + px.height};
    const Image* image = Live<Image>(o);
    const Button* button = o.GetComponent<Button>();
    const Toggle* toggle = Live<Toggle>(o);
    const Slider* slider = Live<Slider>(o);
    // Whether the object stops the pointer from reaching what lies beneath it.
    bool blocks = false;
    const GameObject* hovered = hot_.Get() == &o ? Hovered() : nullptr;
    // A slider with a picture is a wheel: it turns with its value instead of sliding.
    const bool wheel = slider && image && !image->sprite.empty();
    if (wheel) {
        const float range = slider->maxValue - slider->minValue;
        // An empty range puts the wheel straight. With a range of 0 to 10, a value of 7.5 gives t
        // 0.75 and a turn of 0.5, out of -1 to 1.
        const float t = range > 0 ? (slider->value() - slider->minValue) / range : 0.5f;
        SteeringWheel(painter, min, max, image->color, t * 2 - 1);
        blocks = true;
    } else if (button && button->enabled()) {
        const bool enabled = button->interactable;
        const bool hot = enabled && hovered == &o;
        const bool down = hot && pressed_.Get() == &o;
        Color tint = image ? image->color : Color::White();
        if (image && !image->sprite.empty() && tint.a > 0) {
            const float lift = down ? 0.82f : hot ? 1.1f : 1.0f;
            const Color lit{tint.r * lift, tint.g * lift, tint.b * lift, tint.a};
            // If the sprite can't be drawn, a plain button face takes its place, so the button
            // stays visible.
            if (!painter.Sprite(image->sprite.name, min, max,
                                enabled ? lit : Color{0.6f, 0.6f, 0.6f, tint.a}, image->fillAmount))
                painter.ButtonFace(min, max, kButton, hot, down, enabled);
        } else if (!image || tint.a > 0) {
            painter.ButtonFace(min, max, tint == Color::White() ? kButton : tint, hot, down,
                               enabled);
        }
        // Holds for a fully transparent button too: it draws no face but still takes presses. A
        // button that is not interactable also blocks, so a press doesn't fall through to what is
        // behind it.
        blocks = true;
    } else if (image && image->color.a > 0.004f) {
        // The alpha limit is about one step of an 8-bit channel; a fainter image draws nothing and
        // lets the pointer through.
        if (!image->sprite.empty()) {
            if (!painter.Sprite(image->sprite.name, min, max, image->color, image->fillAmount))
                painter.list->AddRectFilled(min, max, Pack(image->color, 0.6f), 12);
            blocks = true;
        } else if (!(image->color == Color::White())) {
            // A bare image draws its colour; a bare white one is an unset look (a container).
            painter.list->AddRectFilled(
                min, {min.x + (max.x - min.x) * std::clamp(image->fillAmount, 0.0f, 1.0f), max.y},
                Pack(image->color));
            blocks = true;
        }
    }
    if (toggle) {
        const bool hot = toggle->interactable && hovered == &o;
        painter.ButtonFace(min, max, toggle->isOn() ? kToggleOn : kToggleOff, hot,
                           hot && pressed_.Get() == &o, toggle->interactable);
        // The knob follows the height: at 50 pixels its radius is 11 and its centre lies 22.5 from
        // the left edge.
        const float r = px.height * 0.22f;
        const ImVec2 c{min.x + px.height * 0.45f, min.y + px.height * 0.5f};
        painter.list->AddCircleFilled(c, r, Pack(Color{0, 0, 0, 0.35f}), 24);
        if (toggle->isOn()) painter.list->AddCircleFilled(c, r * 0.6f, Pack(Color::White()), 24);
        blocks = true;
    }
    if (slider && !wheel) {
        const float range = slider->maxValue - slider->minValue;
        // An empty range puts the handle at the left end. A value of 3 in 0 to 10 fills 30% of the
        // track, which is at least 6 pixels thick.
        const float t = range > 0 ? (slider->value() - slider->minValue) / range : 0;
        const float cy = min.y + px.height * 0.5f, h = std::max(6.0f, px.height * 0.22f);
        painter.list->AddRectFilled({min.x, cy - h / 2}, {max.x, cy + h / 2},
                                    Pack(Color{0.08f, 0.1f, 0.14f, 0.9f}), h / 2);
        painter.list->AddRectFilled({min.x, cy - h / 2}, {min.x + px.width * t, cy + h / 2},
                                    Pack(kToggleOn), h / 2);
        painter.list->AddCircleFilled({min.x + px.width * t, cy}, px.height * 0.42f,
                                      Pack(Color{0.96f, 0.96f, 0.98f, 1}), 32);
        painter.list->AddCircle({min.x + px.width * t, cy}, px.height * 0.42f,
                                Pack(Color{0, 0, 0, 0.4f}), 32, 2);
        blocks = true;
    }
    // Text leaves blocks alone, so a label doesn't keep the pointer from the control under it.
    if (const Text* text = Live<Text>(o)) {
        const float size = text->fontSize * scale * textFactor_;
        texts_.push_back(
            {Handle<GameObject>(&o), px, size,
             painter.Text(text->text, min, max, size, text->color, text->alignment, text->bold)});
    }
    // Only the part inside the clip is recorded; something scrolled fully out of view can't be hit
    // or focused. Objects that don't block are recorded too, for Wheel and DrawnRect.
    const UiRect shown = Intersect(px, clip_);
    if (shown.width > 0 && shown.height > 0)
        drawn_.push_back({Handle<GameObject>(&o), shown, blocks});
}

// The visible part in pixels, or nothing if the object was not shown in the last Draw.
std::optional<UiRect> UiRenderer::DrawnRect(const GameObject& object) const {
    for (const Drawn& d : drawn_)
        if (d.object.Get() == &object) return d.rect;
    return std::nullopt;
}

// Checks again that input reaches the object, since that may have changed since the pointer last
// moved.
GameObject* UiRenderer::Hovered() const {
    GameObject* hot = hot_.Get();
    return hot && !blocked_ && InputReaches(*hot) ? hot : nullptr;
}

GameObject* UiRenderer::TopControl(float x, float y) const {
    return ControlAbove(TopObject(x, y));
}

GameObject* UiRenderer::TopObject(float x, float y) const {
    if (blocked_) return nullptr;
    // Backwards, so what was drawn last is found first. Objects destroyed since the last Draw have
    // an empty handle and are passed over.
    for (auto it = drawn_.rbegin(); it != drawn_.rend(); ++it)
        if (it->blocks && it->object && it->rect.Contains(x, y))
            // What a modal screen covers takes no pointer, wherever the screen's own picture
            // ends.
            return InputReaches(*it->object) ? it->object.Get() : nullptr;
    return nullptr;
}

void UiRenderer::PointerDown(float x, float y) {
    GameObject* top = TopObject(x, y);
    // Both the control and the list around it are remembered, as it isn't known yet whether this
    // will be a click or a drag; PointerMove decides.
    pressed_ = ControlAbove(top);
    ScrollRect* scroll = ScrollAbove(top);
    scroll_ = scroll ? Handle<ScrollRect>(scroll) : Handle<ScrollRect>();
    scrollStart_ = scroll ? scroll->horizontalNormalizedPosition : 0;
    downX_ = x;
    dragging_ = false;
    // A slider jumps to the pointer at once, without waiting for a move.
    if (pressed_ && Live<Slider>(*pressed_)) SlideTo(x);
}

void UiRenderer::PointerMove(float x, float y) {
    hot_ = TopControl(x, y);
    // A held slider takes every move, so a slider inside a list never scrolls the list.
    if (pressed_ && Live<Slider>(*pressed_)) {
        SlideTo(x);
        return;
    }
    // Sideways movement under 12 pixels still counts as a click, which allows for an unsteady
    // finger.
    if (!scroll_ || std::abs(x - downX_) < 12) return;
    dragging_ = true;
    // Once the list is dragged, its card is no longer pressed, so letting go doesn't click it.
    pressed_ = Handle<GameObject>();
    for (const ScrollInfo& s : scrolls_)
        if (s.scroll == scroll_ && s.overflowPx > 0)
            scroll_->horizontalNormalizedPosition =
                std::clamp(scrollStart_ - (x - downX_) / s.overflowPx, 0.0f, 1.0f);
}

bool UiRenderer::PointerUp(float x, float y) {
    GameObject* target = pressed_.Get();
    // A click needs the release over the same control as the press; moving off before letting go
    // cancels it.
    const bool click = target && !dragging_ && TopControl(x, y) == target;
    // The gesture is cleared before Press runs, so whatever the press sets off finds no old state.
    pressed_ = Handle<GameObject>();
    scroll_ = Handle<ScrollRect>();
    dragging_ = false;
    if (!click) return false;
    if (Button* b = Live<Button>(*target)) return b->Press();
    if (Toggle* t = Live<Toggle>(*target); t && t->interactable) {
        t->SetIsOn(!t->isOn());
        return true;
    }
    // The slider already took its value from the press and the moves; the result only reports that
    // the release was used.
    return Live<Slider>(*target) != nullptr;
}

void UiRenderer::Wheel(float x, float y, float steps) {
    // The list under the pointer turns, on a card or in the gaps between them.
    ScrollRect* scroll = nullptr;
    if (blocked_) return;
    // Unlike TopObject this ignores blocks, and it goes on to lower objects until one has a scroll
    // area at or above it.
    for (auto it = drawn_.rbegin(); it != drawn_.rend() && !scroll; ++it)
        if (it->object && it->rect.Contains(x, y) && InputReaches(*it->object))
            scroll = ScrollAbove(it->object.Get());
    if (!scroll) return;
    // One step moves the list by 0.15 of its range, and positive steps go towards the start: 0.5
    // becomes 0.35.
    scroll->horizontalNormalizedPosition =
        std::clamp(scroll->horizontalNormalizedPosition - steps * 0.15f, 0.0f, 1.0f);
}

void UiRenderer::SlideTo(float x) {
    Slider* slider = pressed_ ? Live<Slider>(*pressed_) : nullptr;
    const std::optional<UiRect> rect = pressed_ ? DrawnRect(*pressed_) : std::nullopt;
    // Does nothing for a slider that is gone, disabled, not interactable or not visible in the
    // last frame.
    if (!slider || !rect || !slider->interactable || rect->width <= 0) return;
    // With the left edge at 100 and a width of 200, x 150 gives 0.25, which is 2 in a range of 0
    // to 8. Beyond the edges the value stays at the end.
    const float t = std::clamp((x - rect->x) / rect->width, 0.0f, 1.0f);
    slider->SetValue(slider->minValue + t * (slider->maxValue - slider->minValue));
}

// The usable controls in drawing order. A control counts only if the pointer would hit it at the
// centre of its visible part, which leaves out those covered there or out of input's reach.
std::vector<GameObject*> UiRenderer::FocusTargets() const {
    std::vector<GameObject*> targets;
    for (const Drawn& d : drawn_) {
        GameObject* o = d.object.Get();
        // Keeps only the controls themselves, not the labels and pictures inside them.
        if (!o || ControlAbove(o) != o) continue;
        const Button* b = Live<Button>(*o);
        const Toggle* t = Live<Toggle>(*o);
        const Slider* s = Live<Slider>(*o);
        const bool usable =
            (b && b->interactable) || (t && t->interactable) || (s && s->interactable);
        const float cx = d.rect.x + d.rect.width / 2, cy = d.rect.y + d.rect.height / 2;
        if (usable && TopControl(cx, cy) == o &&
            std::find(targets.begin(), targets.end(), o) == targets.end())
            targets.push_back(o);
    }
    return targets;
}

namespace {

// The targets' rectangles and the place of the focused one among them (-1: none).
int Focused(const std::vector<GameObject*>& targets, const GameObject* focused) {
    // The targets hold no null, so an empty selection gives -1, as does one that is no longer
    // reachable.
    const auto it = std::find(targets.begin(), targets.end(), focused);
    return it == targets.end() ? -1 : static_cast<int>(it - targets.begin());
}

}  // namespace

void UiRenderer::FocusNext(int step) {
    const std::vector<GameObject*> targets = FocusTargets();
    // Same order as targets, so the index that comes back fits both lists. Each target comes from
    // drawn_, so DrawnRect has a value to dereference.
    std::vector<UiRect> rects;
    for (GameObject* o : targets)
        rects.push_back(*DrawnRect(*o));
    EventSystem& focus = EventSystem::Get();
    const int next =
        NextInReadingOrder(rects, Focused(targets, focus.currentSelectedGameObject()), step);
    // A negative index means there is nowhere to go, and the selection stays.
    if (next >= 0) focus.SetSelectedGameObject(targets[static_cast<size_t>(next)]);
    focusShown_ = true;
}

void UiRenderer::FocusToward(float dx, float dy) {
    EventSystem& focus = EventSystem::Get();
    const std::vector<GameObject*> targets = FocusTargets();
    const int current = Focused(targets, focus.currentSelectedGameObject());
    // Sideways moves on a slider whose focus is shown change its value by a tenth of its range
    // instead of moving on: in 0 to 5, a value of 2 becomes 2.5. Up and down still leave it.
    if (current >= 0 && focusShown_ && dy == 0) {
        if (Slider* slider = Live<Slider>(*targets[static_cast<size_t>(current)])) {
            const float span = slider->maxValue - slider->minValue;
            slider->SetValue(std::clamp(slider->value() + (dx > 0 ? 0.1f : -0.1f) * span,
                                        slider->minValue, slider->maxValue));
            return;
        }
    }
    std::vector<UiRect> rects;
    for (GameObject* o : targets)
        rects.push_back(*DrawnRect(*o));
    // The first move only shows where the focus is.
    const int next = current >= 0 && !focusShown_ ? current : NearestToward(rects, current, dx, dy);
    if (next >= 0) focus.SetSelectedGameObject(targets[static_cast<size_t>(next)]);
    focusShown_ = true;
}

bool UiRenderer::PressFocused() {
    GameObject* o = EventSystem::Get().currentSelectedGameObject();
    const std::vector<GameObject*> targets = FocusTargets();
    // Works only while the focus is shown and the selected object is still a usable target, so a
    // control that has since been covered can't be pressed.
    if (!o || !focusShown_ || Focused(targets, o) < 0) return false;
    if (Button* b = Live<Button>(*o)) return b->Press();
    if (Toggle* t = Live<Toggle>(*o); t && t->interactable) {
        t->SetIsOn(!t->isOn());
        return true;
    }
    // A slider has no press; FocusToward changes its value.
    return false;
}

void UiRenderer::DrawFocus(const Painter& painter) const {
    const GameObject* o = EventSystem::Get().currentSelectedGameObject();
    // No ring is drawn until a focus move has shown the focus, or when the selected object is not
    // visible in this frame.
    const std::optional<UiRect> r = focusShown_ && o ? DrawnRect(*o) : std::nullopt;
    if (!r) return;
    // A ring in the warm yellow of the coins, wide enough to see on every button colour.
    const float grow = 6;
    painter.list->AddRect({r->x - grow, r->y - grow},
                          {r->x + r->width + grow, r->y + r->height + grow},
                          Pack(Color{1, 0.83f, 0.23f, 1}), 14, 0, 5);
    // A dark line just outside the yellow one, 9 pixels from the control, sets the ring off
    // against light backgrounds.
    painter.list->AddRect({r->x - grow - 3, r->y - grow - 3},
                          {r->x + r->width + grow + 3, r->y + r->height + grow + 3},
                          Pack(Color{0, 0, 0, 0.55f}), 16, 0, 2);
}

}  // namespace hr::desktop
