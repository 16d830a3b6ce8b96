#include "platform/sdk/CloudServices.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxCloudServices.h"

namespace hr {

const char* DependencyStatusName(DependencyStatus status) {
    return FindEnumName(status).value_or("UnavailableOther").data();
}

std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name) {
    return ParseEnumName<DependencyStatus>(name);
}

std::optional<bool> RemoteConfigValue::BooleanValue() const {
    if (EqualsIgnoreCase(stringValue, "true") || stringValue == "1") return true;
    if (EqualsIgnoreCase(stringValue, "false") || stringValue == "0") return false;
    return std::nullopt;
}

CloudServices& CloudServices::Get() {
    Runtime& rt = Runtime::Get();
    if (CloudServices* s = rt.FindService<CloudServices>()) return *s;
    return rt.SetService<CloudServices>(std::make_unique<SandboxCloudServices>(rt));
}

}  // namespace hr
