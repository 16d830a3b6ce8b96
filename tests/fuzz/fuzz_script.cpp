// The automation script parser with every command of the game: any text parses or is refused
// with an error naming a line, never a crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/Game.h"
#include "platform/automation/Commands.h"
#include "platform/automation/Script.h"
#include "platform/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hr::CaptureSink capture;
    static const hr::CommandRegistry registry = [] {
        hr::CommandRegistry r;
        hr::AddCoreCommands(r, capture);
        AddGameCommands(r);
        return r;
    }();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    hr::Script script;
    std::string error;
    if (!hr::ParseScript(in, registry, script, error) && error.empty()) __builtin_trap();
    return 0;
}
