/*
 * Finds the attribution service through the current runtime and builds the sandbox as the default,
 * bound to the runtime passed in.
 */
#include "platform/sdk/AttributionSdk.h"

#include <memory>

#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxAttributionSdk.h"

namespace hr {

AttributionSdk& AttributionSdk::Get() {
    return Runtime::Get().Service<AttributionSdk>();
}

std::unique_ptr<AttributionSdk> AttributionSdk::MakeDefault(Runtime& runtime) {
    return std::make_unique<SandboxAttributionSdk>(runtime);
}

}  // namespace hr
