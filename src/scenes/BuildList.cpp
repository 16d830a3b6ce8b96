#include "scenes/BuildList.h"

#include "platform/core/Runtime.h"

void RegisterBuildList(hr::Runtime& runtime) {
    // The start-up scene; its screens arrive with the app shell.
    runtime.RegisterScene("Startup", [](hr::Scene&) {});
}
