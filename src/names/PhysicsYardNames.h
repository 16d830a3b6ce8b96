#pragma once
// Object names of the physics yard (the test drive of the truck and trailer), as its script
// and tests know them.

namespace PhysicsYardNames {
inline constexpr char Ground[] = "Ground";
inline constexpr char Truck[] = "Truck";
inline constexpr char Camera[] = "Camera";
inline constexpr char Trailer[] = "Trailer";
inline constexpr char Gate[] = "Gate";
inline constexpr char Props[] = "Props";
}  // namespace PhysicsYardNames
