/*
 * Accepts or refuses a parsed level document by its format version, building the message that the
 * thrown error carries.
 */
#include "data/LevelFormat.h"

#include <cmath>
#include <stdexcept>

namespace LevelFormat {

void CheckVersion(const nlohmann::json& doc) {
    if (!doc.is_object() || !doc.contains("version")) return;
    const nlohmann::json& v = doc.at("version");
    const double d = v.is_number() ? v.get<double>() : 0;
    // Written as !(d >= 1) so that NaN fails too; 1.5 fails the floor test, and the cap keeps the
    // later cast to long in range.
    if (!v.is_number() || !(d >= 1) || d != std::floor(d) || d > 1e6)
        throw std::runtime_error("version is not a whole number from 1");
    if (d > kVersion) {
        std::string why = "version ";
        why += std::to_string(static_cast<long>(d));
        why += " is newer than version ";
        why += std::to_string(kVersion);
        why += ", the newest this game reads";
        throw std::runtime_error(why);
    }
}

}  // namespace LevelFormat
