#pragma once
// Reads and writes the saved game as "GameData.json" in the data directory: indented JSON,
// members in record order, enumerations as integers. Every read and write goes through the
// class-wide converter list. Failures are logged (message, line feed, where it happened) and
// never thrown to the caller.
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameData.h"

class GameDataFileHandler {
  public:
    /// A custom conversion of the saved document. `read` reshapes a parsed file before the
    /// record is taken from it; `write` reshapes a record's document before it is written.
    /// Either may be empty.
    struct JsonConverter {
        std::function<void(nlohmann::ordered_json&)> read;
        std::function<void(nlohmann::ordered_json&)> write;
    };

    GameDataFileHandler() = delete;

    static constexpr std::string_view gameDataFilename = "GameData.json";
    /// The converters passed to every read and write of the save file (none so far).
    static const std::vector<JsonConverter> converters;

    /// The record in the file, or nothing: a missing file is logged as information, an
    /// unreadable or unparsable one as an error, and such a file is set aside under another
    /// name ("GameData.json.corrupt-N") so that the next save does not destroy it.
    static std::optional<GameData> LocalReadGameData();
    /// Writes the record as the whole file through a temporary file and a rename, so the file
    /// holds the old or the new record whole. `flushToDisk` false skips the disk flush.
    static void LocalSaveGameData(const GameData& gameData, bool flushToDisk = true);

    /// The full path of the save file in the current runtime's data directory.
    static std::string FilePath();
    /// The record as the save file's document (members in record order).
    static nlohmann::ordered_json ToJson(const GameData& gameData,
                                         const std::vector<JsonConverter>& converters);
    /// The save file's text: two-space indentation, one member per line.
    static std::string ToText(const GameData& gameData,
                              const std::vector<JsonConverter>& converters);
    /// A record from the save file's text: new-game values, overwritten by the members the
    /// file holds. Throws std::exception on malformed JSON, a document that is not an object,
    /// or a member of the wrong type or out of range.
    static GameData FromText(std::string_view text, const std::vector<JsonConverter>& converters);
};
