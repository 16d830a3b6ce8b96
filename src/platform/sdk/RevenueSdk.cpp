#include "platform/sdk/RevenueSdk.h"

#include <memory>

#include "platform/core/Runtime.h"
#include "platform/sdk/sandbox/SandboxRevenueSdk.h"

namespace hr {

RevenueSdk& RevenueSdk::Get() {
    Runtime& rt = Runtime::Get();
    if (RevenueSdk* sdk = rt.FindService<RevenueSdk>()) return *sdk;
    return rt.SetService<RevenueSdk>(std::make_unique<SandboxRevenueSdk>(rt));
}

}  // namespace hr
