#pragma once
// The start-up scene (build index 0): the consent screen, and the objects that exist from the
// first scene on (toaster, fader, connectivity gate).
#include "platform/core/Scene.h"

/// Builds the start-up scene from the "Consent" settings.
void BuildStartupScene(hr::Scene& scene);
