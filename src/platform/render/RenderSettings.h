#pragma once
// How the world is drawn, beyond what each object says: the fog over the scene. Held by the
// current runtime (a scene sets it when it starts; the desktop renderer reads it every frame),
// so a fresh runtime starts with fog off and the default grey.
#include "platform/core/Math.h"

namespace hr {

class RenderSettings {
  public:
    /// Whether the scene is drawn with fog.
    static bool fog();
    static void SetFog(bool on);
    /// The fog's colour, components 0..1; a colour with a component that is not a finite
    /// number is refused with an error line and the colour stays.
    static Color fogColor();
    static void SetFogColor(Color colour);

    /// The values themselves, one record per runtime (found as a runtime service).
    struct Values {
        bool fog = false;
        Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    };
    static Values& Current();
};

}  // namespace hr
