/*
 * Gathers the sprites of active objects outside any canvas and paints them over a garage backdrop.
 * Collect lists parents before children, and DrawWorld paints in that order.
 */
#include "desktop/WorldView.h"

#include <vector>

#include "platform/core/Runtime.h"
#include "platform/ui/Widgets.h"

namespace hr::desktop {

namespace {

// Stops at a canvas or inactive object together with everything below it.
void Collect(GameObject& o, std::vector<const Image*>& out) {
    if (!o.activeSelf() || o.GetComponent<Canvas>()) return;
    if (const Image* i = o.GetComponent<Image>(); i && i->enabled() && !i->sprite.empty())
        out.push_back(i);
    for (const auto& child : o.children())
        Collect(*child, out);
}

}  // namespace

void DrawWorld(Runtime& runtime, const Painter& painter, float width, float height) {
    std::vector<const Image*> pictures;
    for (const auto& root : runtime.ActiveScene().roots())
        Collect(*root, pictures);
    // Without pictures the backdrop is left out too.
    if (pictures.empty()) return;
    painter.Sprite("GarageBackground", {0, 0}, {width, height}, Color::White(), 1);
    // The shown model stands on the floor in the middle, as wide as a third of the screen.
    const float w = width * 0.4f, h = w * 0.5f;
    // At 1000 by 800 pixels the box is 400 by 200 with its corner at 300, 396. Every picture
    // shares it, whatever its object's position.
    const ImVec2 min{(width - w) * 0.5f, height * 0.62f - h * 0.5f};
    for (const Image* p : pictures)
        painter.Sprite(p->sprite.name, min, {min.x + w, min.y + h}, p->color, p->fillAmount);
}

}  // namespace hr::desktop
