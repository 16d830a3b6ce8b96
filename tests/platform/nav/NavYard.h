#pragma once
// A small walking yard: flat ground 40 m across centred on the origin, a wall 20 m long and
// 3 m high across it at z = 0 (x from -10 to 10), and off the ground's +x edge a pad of area 1
// (x from 25 to 29) that no walkable surface joins to the ground.
#include "platform/nav/NavMeshData.h"

namespace hrtest {

inline hr::NavMeshGeometry NavYard() {
    hr::NavMeshGeometry yard;
    yard.meshes.push_back(
        {{{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}}, {0, 2, 1, 0, 3, 2}, 0});
    yard.AddBox({-10, 0, -0.5f}, {10, 3, 0.5f});
    yard.AddBox({25, -0.2f, -2}, {29, 0, 2}, 1);
    return yard;
}

}  // namespace hrtest
