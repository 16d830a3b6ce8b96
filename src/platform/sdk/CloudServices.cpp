/*
 * Converts dependency statuses to and from text, reads remote texts as booleans, and connects the
 * service to its runtime.
 */
#include "platform/sdk/CloudServices.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxCloudServices.h"

namespace hr {

const char* DependencyStatusName(DependencyStatus status) {
    // data() yields a proper C string only because the names are whole string literals, which end
    // in a null.
    return FindEnumName(status).value_or("UnavailableOther").data();
}

std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name) {
    return ParseEnumName<DependencyStatus>(name);
}

std::optional<bool> RemoteConfigValue::BooleanValue() const {
    // Only the words ignore case; " true" or "yes" gives nothing, not false.
    if (EqualsIgnoreCase(stringValue, "true") || stringValue == "1") return true;
    if (EqualsIgnoreCase(stringValue, "false") || stringValue == "0") return false;
    return std::nullopt;
}

CloudServices& CloudServices::Get() {
    return Runtime::Get().Service<CloudServices>();
}

std::unique_ptr<CloudServices> CloudServices::MakeDefault(Runtime& runtime) {
    return std::make_unique<SandboxCloudServices>(runtime);
}

}  // namespace hr
