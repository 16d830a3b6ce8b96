// prefs.json: any bytes in the preference file are read or set aside with an error line,
// never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "FuzzTempDir.h"
#include "platform/core/Runtime.h"
#include "platform/device/PlayerPrefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const hrfuzz::TempDir dir;
    static hr::Runtime runtime([] {
        hr::RuntimeOptions o;
        o.dataDir = dir.path();
        return o;
    }());
    const std::string path = runtime.dataDir() + "/prefs.json";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    hr::PlayerPrefs prefs(runtime);
    // Files set aside are not kept between runs.
    for (const auto& e : std::filesystem::directory_iterator(runtime.dataDir()))
        if (e.path().filename().string().find("corrupt") != std::string::npos)
            std::filesystem::remove(e.path());
    return 0;
}
