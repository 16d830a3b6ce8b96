#pragma once
// The screens of the level scene: the HUD, the objective, pause and outcome screens and the
// gameplay loading screen, on the canvas "GameplayCanvas", bound to the controller; and the
// minimap's camera "MinimapCamera".
#include "gameplay/GameplayController.h"
#include "platform/core/Scene.h"

/// Builds the canvas and its screens and sets the controller's UI members, the fail reasons
/// and the outcome sounds from the settings.
hr::GameObject& BuildGameplayScreens(hr::Scene& scene, GameplayController& controller);
