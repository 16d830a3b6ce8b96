/*
 * Keeps the fog switch and colour in a Values record looked up through the current runtime on each
 * call, so nothing is cached here when runtimes change.
 */
#include "platform/render/RenderSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace hr {

RenderSettings::Values& RenderSettings::Current() {
    return Runtime::Get().Service<Values>();
}

bool RenderSettings::fog() {
    return Current().fog;
}

void RenderSettings::SetFog(bool on) {
    Current().fog = on;
}

Color RenderSettings::fogColor() {
    return Current().fogColor;
}

void RenderSettings::SetFogColor(Color c) {
    // Checked before clamping because std::clamp passes NaN through; infinities are refused too,
    // not turned into 0 or 1.
    if (!std::isfinite(c.r) || !std::isfinite(c.g) || !std::isfinite(c.b) || !std::isfinite(c.a)) {
        Log::Error("RenderSettings: the fog colour (" + std::to_string(c.r) + ", " +
                   std::to_string(c.g) + ", " + std::to_string(c.b) + ", " + std::to_string(c.a) +
                   ") is not a colour; the fog stays as it was");
        return;
    }
    // Finite components outside the range are accepted and limited: 1.5 becomes 1, -0.2 becomes 0.
    auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    Current().fogColor = {unit(c.r), unit(c.g), unit(c.b), unit(c.a)};
}

}  // namespace hr
