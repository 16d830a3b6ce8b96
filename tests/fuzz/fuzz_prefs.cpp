// prefs.json: any bytes in the preference file are read or set aside with an error line,
// never a crash.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/Runtime.h"
#include "platform/device/PlayerPrefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hr::Runtime& runtime = *[] {
        std::string dir = (std::filesystem::temp_directory_path() / "hrfuzz-XXXXXX").string();
        if (!::mkdtemp(dir.data())) abort();
        hr::RuntimeOptions o;
        o.dataDir = dir;
        return new hr::Runtime(std::move(o));
    }();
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
