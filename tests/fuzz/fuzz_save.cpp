// The save-file reader: any bytes as GameData.json give a record or an exception, never a
// crash, and a record read back writes a file that reads back the same.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "data/GameDataFileHandler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const GameData record =
            GameDataFileHandler::FromText(text, GameDataFileHandler::converters);
        const std::string written =
            GameDataFileHandler::ToText(record, GameDataFileHandler::converters);
        const GameData again =
            GameDataFileHandler::FromText(written, GameDataFileHandler::converters);
        if (GameDataFileHandler::ToText(again, GameDataFileHandler::converters) != written)
            __builtin_trap();
    } catch (const std::exception&) {
        // An unreadable file: the game sets it aside.
    }
    return 0;
}
