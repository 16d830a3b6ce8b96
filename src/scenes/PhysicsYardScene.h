#pragma once
// "PhysicsYard": a flat yard for QA and the benchmarks (loaded with `scene PhysicsYard`, not
// from the menus): the first truck of the catalogue at the origin facing +Z with 200 m clear
// ahead; off to the left a trailer behind a gate, which couples when the truck's hitch backs
// into it; a row of props that fall when hit.
#include "platform/core/Scene.h"

void BuildPhysicsYardScene(hr::Scene& scene);
