#include "platform/sdk/AttributionSdk.h"

#include <memory>

#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxAttributionSdk.h"

namespace hr {

AttributionSdk& AttributionSdk::Get() {
    Runtime& rt = Runtime::Get();
    if (AttributionSdk* sdk = rt.FindService<AttributionSdk>()) return *sdk;
    return rt.SetService<AttributionSdk>(std::make_unique<SandboxAttributionSdk>(rt));
}

}  // namespace hr
