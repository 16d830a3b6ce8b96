#include "ads/service/AdConfiguration.h"

namespace TovrinStudio {

nlohmann::ordered_json AppDataJson(const AdConfiguration&) {
    return nlohmann::ordered_json::object();
}
std::vector<std::string> ReadAppDataJson(const nlohmann::json&, AdConfiguration&) {
    return {};
}

}  // namespace TovrinStudio
