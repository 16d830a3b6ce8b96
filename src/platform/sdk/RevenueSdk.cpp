/*
 * Looks up the revenue SDK in the current runtime and supplies the sandbox as the default for a
 * runtime.
 */
#include "platform/sdk/RevenueSdk.h"

#include <memory>

#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxRevenueSdk.h"

namespace hr {

RevenueSdk& RevenueSdk::Get() {
    return Runtime::Get().Service<RevenueSdk>();
}

std::unique_ptr<RevenueSdk> RevenueSdk::MakeDefault(Runtime& runtime) {
    return std::make_unique<SandboxRevenueSdk>(runtime);
}

}  // namespace hr
