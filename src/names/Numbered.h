#pragma once
// Names of one of a row of objects: a prefix, the object's number, a suffix ("Mode1Levels").
#include <string>

namespace Names {
inline std::string Numbered(const char* prefix, int number, const char* suffix = "") {
    std::string name = prefix;
    name += std::to_string(number);
    name += suffix;
    return name;
}
}  // namespace Names
