#pragma once
// The level scene "Gameplay": the controller with both modes' levels read from their files,
// the environments, the truck templates, the follow camera and the screens.
#include "platform/core/Scene.h"

void BuildGameplayScene(hr::Scene& scene);
