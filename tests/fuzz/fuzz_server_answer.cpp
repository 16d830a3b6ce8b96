// The ad configuration server's answer as the game applies it: any bytes give a configuration
// and at most an error text, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ads/service/ServerAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TovrinStudio::AdConfiguration config;
    TovrinStudio::ApplyServerAnswer(std::string_view(reinterpret_cast<const char*>(data), size),
                                    "1.5", config);
    return 0;
}
