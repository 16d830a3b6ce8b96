#pragma once
// The version of the level format: levels.json and every level file carry it as "version", so
// a game meets a file written for a newer one with a clear line instead of a misreading.
#include <nlohmann/json.hpp>
#include <string>

namespace LevelFormat {

/// The version this game reads (and the par tool writes).
inline constexpr int kVersion = 1;

/// Throws std::runtime_error when this game cannot read the format version of `doc` (its
/// "version", 1 when left out): a newer version ("version 2 is newer than version 1, the
/// newest this game reads"), or one that is not a whole number from 1.
void CheckVersion(const nlohmann::json& doc);

}  // namespace LevelFormat
