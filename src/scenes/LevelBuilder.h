#pragma once
// Makes the level scene's objects from the level files: each level's root with its ground,
// buildings, trailer, gates, zones, props and route; the environments; the truck templates.
#include <string>

#include "data/ContentReader.h"
#include "gameplay/LevelData.h"
#include "gameplay/LevelInfo.h"
#include "gameplay/TruckTemplate.h"
#include "platform/core/Scene.h"

/// Builds level `levelIndex` of mode `modeIndex` under an inactive root "ModeMLevelNN" and
/// returns its record; its ground looks like the mode's `environment` ("Offroad" sand, any
/// other the city's grass and roads).
LevelInfo BuildLevel(hr::Scene& scene, const LevelData& data, int modeIndex, int levelIndex,
                     const std::string& environment = "City");
/// Gives a ground box of `size` its look: a big one is the grass (or sand) around, any other
/// a road (or a sandy track).
void GroundLook(hr::GameObject& ground, hr::Vec3 size, bool city);
/// The environment `name` ("City" or "Offroad"): scenery around the levels, inactive until
/// the controller shows it.
hr::GameObject& BuildEnvironment(hr::Scene& scene, const std::string& name);
/// The template of a catalogue truck: a "Truck" with the physical values of its garage bars,
/// in its colour, its engine heard.
TruckTemplate TruckTemplateFor(const TruckEntry& truck);
