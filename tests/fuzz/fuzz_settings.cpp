// A settings file laid over the shipped settings (`--settings`): any bytes are merged or
// refused with an error line, and lookups in the result never crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzTempDir.h"
#include "platform/core/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const hrfuzz::TempDir dir;
    static const std::string overlay = dir.path() + "/settings.json";
    if (std::FILE* f = std::fopen(overlay.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const hr::Settings s = hr::Settings::Load(HR_ASSETS_DIR "/settings.json", overlay);
    (void)s.At("sandbox.adSeconds");
    (void)s.At("ServerCommunicator.LINK_BASE");
    (void)s.Section("TovrinAds");
    (void)s.Get<std::string>("ServerCommunicator.LINK_BASE", "");
    (void)s.Get("runtime.sceneLoadSeconds", 0.0);
    return 0;
}
