#pragma once
// Reads the JSON-line records the sandbox SDKs keep in the data directory.
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestRuntime.h"

namespace hrtest {

/// Every line of `path` parsed as JSON, in order (an empty list when the file is missing).
inline std::vector<nlohmann::ordered_json> ReadJsonLines(const std::string& path) {
    std::vector<nlohmann::ordered_json> out;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::ordered_json::parse(line));
    return out;
}

}  // namespace hrtest
