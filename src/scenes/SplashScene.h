#pragma once
// The splash scene: logo and progress bar, then the main menu.
#include "platform/core/Scene.h"

/// Builds the splash scene from the "SplashScreen" settings.
void BuildSplashScene(hr::Scene& scene);
