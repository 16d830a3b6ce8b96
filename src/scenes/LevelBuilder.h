#pragma once
// Makes the level scene's objects from the level files: each level's root with its ground,
// buildings, trailer, gates, zones, props and route; the environments; the truck templates.
#include <string>

#include "data/PlayerInfo.h"
#include "gameplay/LevelData.h"
#include "gameplay/LevelInfo.h"
#include "gameplay/TruckTemplate.h"
#include "platform/core/Scene.h"

/// Builds level `levelIndex` of mode `modeIndex` under an inactive root "ModeMLevelNN" and
/// returns its record.
LevelInfo BuildLevel(hr::Scene& scene, const LevelData& data, int modeIndex, int levelIndex);
/// The environment `name` ("City" or "Offroad"): scenery around the levels, inactive until
/// the controller shows it.
hr::GameObject& BuildEnvironment(hr::Scene& scene, const std::string& name);
/// The template of a catalogue truck: a "Truck" with the physical values of its garage bars.
TruckTemplate TruckTemplateFor(const PlayerInfo& truck);
