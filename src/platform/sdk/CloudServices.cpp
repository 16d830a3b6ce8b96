#include "platform/sdk/CloudServices.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxCloudServices.h"

namespace hr {

namespace {
constexpr DependencyStatus kStatuses[] = {
    DependencyStatus::Available,
    DependencyStatus::UnavailableDisabled,
    DependencyStatus::UnavailableInvalid,
    DependencyStatus::UnavailableMissing,
    DependencyStatus::UnavailablePermission,
    DependencyStatus::UnavailableUpdateRequired,
    DependencyStatus::UnavailableUpdating,
    DependencyStatus::UnavailableOther,
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

std::optional<DependencyStatus> ParseDependencyStatus(std::string_view name) {
    for (DependencyStatus s : kStatuses)
        if (EqualsIgnoringCase(name, DependencyStatusName(s))) return s;
    return std::nullopt;
}

std::optional<bool> RemoteConfigValue::BooleanValue() const {
    if (EqualsIgnoringCase(stringValue, "true") || stringValue == "1") return true;
    if (EqualsIgnoringCase(stringValue, "false") || stringValue == "0") return false;
    return std::nullopt;
}

CloudServices& CloudServices::Get() {
    return Runtime::Get().Service<CloudServices>();
}

std::unique_ptr<CloudServices> CloudServices::MakeDefault(Runtime& runtime) {
    return std::make_unique<SandboxCloudServices>(runtime);
}

}  // namespace hr
