/*
 * Turns a game record into JSON text and back. Saving runs from ToJson through the write
 * converters and Print to an atomic file write; loading runs from the file's text through the
 * parser and the read converters to the Read* helpers, which overwrite a record of new-game values
 * member by member. A helper that cannot accept a member throws with that member's path in the
 * message, and LocalReadGameData and LocalSaveGameData turn the exception into a log entry. A
 * failed load therefore yields no record at all, not a half-filled one.
 */
#include "data/GameDataFileHandler.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/FileStore.h"
#include "platform/ui/TextScale.h"

namespace {

using Json = nlohmann::ordered_json;

// The log text of a failure: its message, then where it happened (there is no stack trace to
// show, so the step and the file stand in for it).
std::string FailureText(std::string_view message, std::string_view step, const std::string& path) {
    return std::string(message) + "\nat GameDataFileHandler::" + std::string(step) + " (" + path +
           ")";
}

// --- writing -------------------------------------------------------------------------------

// The double whose shortest text is the float's shortest text, so the document prints a
// volume of 0.3f as 0.3 rather than as the float's exact binary value.
double ShortestDouble(float value) {
    // Example: 0.3f widened directly is the double 0.30000001192092896; through the text "0.3" it
    // becomes the double 0.3.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    double out = 0;
    std::from_chars(text, written.ptr, out);
    return out;
}

// JSON has no text for infinity or NaN, so such a value throws; LocalSaveGameData catches it
// before the file is touched. Otherwise 1 becomes 1.0, 0.3 stays 0.3, and 1e+30 stays as it is
// because of its exponent.
std::string NumberText(double value) {
    if (!std::isfinite(value)) throw std::domain_error("a number of the record is not finite");
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    std::string out(text, written.ptr);
    // A whole value keeps its decimal point, so it reads as a number with a fraction.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

// Quotes and escapes through the library. Non-ASCII letters are written as they are, and bytes
// that are not valid UTF-8 become the replacement character; the library's default handler would
// throw and the whole save would fail.
std::string StringText(const std::string& value) {
    return Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Indent(int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
}

// Recurses once per nesting level. The opening bracket goes where the caller stopped, right after
// "key: " for a member, so only children and the closing bracket are indented here.
void Print(const Json& value, int depth, std::string& out) {
    if (value.is_structured() && !value.empty()) {
        const bool object = value.is_object();
        out += object ? "{\n" : "[\n";
        // Counts the children still to print: the decrement reaches 0 at the last one, which gets
        // a line feed without a comma, as JSON allows no trailing comma.
        size_t left = value.size();
        for (auto it = value.begin(); it != value.end(); ++it) {
            Indent(depth + 1, out);
            if (object) out += StringText(it.key()) + ": ";
            Print(*it, depth + 1, out);
            out += --left ? ",\n" : "\n";
        }
        Indent(depth, out);
        out += object ? '}' : ']';
    } else if (value.is_number_float()) {
        out += NumberText(value.get<double>());
    } else if (value.is_string()) {
        out += StringText(value.get_ref<const std::string&>());
    } else {
        out += value.dump();  // null, booleans, integers, empty object or array
    }
}

// --- reading -------------------------------------------------------------------------------

[[noreturn]] void WrongType(const std::string& member, const char* expected, const Json& found) {
    // A text in place of the coins gives "coins: expected an integer, found string".
    throw std::runtime_error(member + ": expected " + expected + ", found " + found.type_name());
}

// Accepts only numbers the parser kept as integers: 5 passes, while 5.0 is a float and throws.
std::int32_t ToInt32(const Json& value, const std::string& member) {
    if (!value.is_number_integer()) WrongType(member, "an integer", value);
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    // The parser stores non-negative integers as unsigned, so these are compared as unsigned
    // first. Read as signed straight away, 18446744073709551615 would turn into -1 and pass the
    // range check.
    const bool fits = value.is_number_unsigned()
                          ? value.get<std::uint64_t>() <= kMax
                          : value.get<std::int64_t>() >= kMin && value.get<std::int64_t>() <= kMax;
    if (!fits) throw std::runtime_error(member + ": " + value.dump() + " is out of range");
    return static_cast<std::int32_t>(value.get<std::int64_t>());
}

// Each Read* fills `out` from the member `key` of `object` when the object has it.
void ReadInt(const Json& object, const char* key, std::int32_t& out) {
    // An absent member leaves the new-game value in `out`; one that is present but null is no
    // integer and throws.
    if (const auto it = object.find(key); it != object.end()) out = ToInt32(*it, key);
}

void ReadFloat(const Json& object, const std::string& prefix, const char* key, float& out) {
    const auto it = object.find(key);
    if (it == object.end()) return;
    // Integers count as numbers too, so a volume written as 1 is read like 1.0.
    if (!it->is_number()) WrongType(prefix + key, "a number", *it);
    // The parser gives a double; going on through the double's shortest text reads a number
    // that ToText wrote back as the very float (a cast of the double may round twice).
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, it->get<double>());
    float value = 0;
    // A number beyond the float range, such as 1e300, is refused here, and `out` is assigned only
    // after the conversion succeeded.
    if (std::from_chars(text, written.ptr, value).ec != std::errc{})
        throw std::runtime_error(prefix + key + ": " + it->dump() + " is out of range");
    out = value;
}

void ReadBool(const Json& object, const std::string& prefix, const char* key, bool& out) {
    const auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_boolean()) WrongType(prefix + key, "true or false", *it);
    out = it->get<bool>();
}

void ReadString(const Json& object, const std::string& prefix, const char* key, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_string()) WrongType(prefix + key, "a string", *it);
    out = it->get<std::string>();
}

// Keeps one element per entry in file order, because an entry's index is its truck's place in the
// catalogue. A bad entry throws instead of being skipped, since skipping would shift all later
// trucks by one.
std::vector<PlayerSaveableData> ReadPlayers(const Json& list) {
    if (!list.is_array()) WrongType("playersData", "an array or null", list);
    std::vector<PlayerSaveableData> players;
    players.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string prefix = "playersData[" + std::to_string(i) + "].";
        const Json& entry = list[i];
        // The prefix ends in a dot for member names; without it the message names the entry
        // itself, as in "playersData[2]: expected an object".
        if (!entry.is_object()) WrongType(prefix.substr(0, prefix.size() - 1), "an object", entry);
        PlayerSaveableData player;
        ReadString(entry, prefix, "name", player.name);
        ReadBool(entry, prefix, "isLocked", player.isLocked);
        players.push_back(std::move(player));
    }
    return players;
}

// A list of best stars: whole numbers from 0 (not won) to 3. A count outside that range is
// brought into it with one line, so a hand-edited file keeps the rest of its progress.
std::vector<std::int32_t> ReadStars(const Json& list, const std::string& member) {
    if (!list.is_array()) WrongType(member, "an array", list);
    std::vector<std::int32_t> stars;
    stars.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string where = member + "[" + std::to_string(i) + "]";
        const std::int32_t value = ToInt32(list[i], where);
        // 7 becomes 3 and -1 becomes 0. Only the range is forgiven: an entry that is no integer,
        // or does not fit 32 bits, has already thrown in ToInt32.
        const std::int32_t kept = std::clamp<std::int32_t>(value, 0, 3);
        if (kept != value)
            hr::Log::Error("Save: " + where + " is " + std::to_string(value) + " stars, read as " +
                           std::to_string(kept));
        stars.push_back(kept);
    }
    return stars;
}

GameSettings ReadSettings(const Json& object) {
    GameSettings settings;
    if (!object.is_object()) WrongType("gameSettings", "an object", object);
    ReadFloat(object, "gameSettings.", "masterVolume", settings.masterVolume);
    if (const auto it = object.find("steeringControls"); it != object.end())
        settings.steeringControls = static_cast<GameSettings::SteeringControlsType>(
            ToInt32(*it, "gameSettings.steeringControls"));
    // A language that is no text costs the player nothing but the choice: the system's shows.
    if (const auto it = object.find("language"); it != object.end() && !it->is_null()) {
        if (it->is_string())
            settings.language = it->get<std::string>();
        else
            hr::Log::Error(std::string("Save: gameSettings.language is ") + it->type_name() +
                           ", not a language code; the system's language is shown");
    }
    ReadInt(object, "textScale", settings.textScale);
    // Checked after reading, so an absent member passes through here with its default. A whole
    // number such as 110 costs only the choice, while a text or a fraction has already thrown in
    // ReadInt.
    if (!hr::TextScale::IsChoice(settings.textScale)) {
        std::string line = "Save: gameSettings.textScale ";
        line += std::to_string(settings.textScale);
        line += " is no text size (100, 125 or 150), read as 100";
        hr::Log::Error(line);
        settings.textScale = 100;
    }
    return settings;
}

}  // namespace

// Both the load and the save of the file use this one list; while it is empty, the converter loops
// in FromText and ToJson do nothing.
const std::vector<GameDataFileHandler::JsonConverter> GameDataFileHandler::converters;

std::string GameDataFileHandler::FilePath() {
    return (std::filesystem::path(hr::Runtime::Get().dataDir()) / gameDataFilename).string();
}

Json GameDataFileHandler::ToJson(const GameData& gameData,
                                 const std::vector<JsonConverter>& converters) {
    // An ordered document keeps members in the order they are first assigned, so the order of the
    // statements below is the order in the file.
    Json doc = Json::object();
    doc["coins"] = gameData.coins;
    doc["currentMode"] = gameData.currentMode;
    doc["currentPlayer"] = gameData.currentPlayer;
    doc["currentLevel"] = gameData.currentLevel;
    doc["unlockedLevelsInMode1"] = gameData.unlockedLevelsInMode1;
    doc["unlockedLevelsInMode2"] = gameData.unlockedLevelsInMode2;
    doc["starsInMode1"] = gameData.starsInMode1;
    doc["starsInMode2"] = gameData.starsInMode2;
    doc["gameplaySessionCount"] = gameData.gameplaySessionCount;
    // Written as null first, so the member holds its place even without a list. A list that exists
    // but is empty becomes [] instead, and FromText keeps the two apart.
    doc["playersData"] = nullptr;
    if (gameData.playersData) {
        // This reference points into the document, whose storage may move when a member is added;
        // it must not be used after the next new key.
        Json& players = doc["playersData"] = Json::array();
        for (const PlayerSaveableData& player : *gameData.playersData) {
            Json entry = Json::object();
            entry["name"] = player.name;
            entry["isLocked"] = player.isLocked;
            players.push_back(std::move(entry));
        }
    }
    Json settings = Json::object();
    settings["masterVolume"] = ShortestDouble(gameData.gameSettings.masterVolume);
    settings["steeringControls"] = static_cast<int>(gameData.gameSettings.steeringControls);
    settings["language"] = gameData.gameSettings.language;
    settings["textScale"] = gameData.gameSettings.textScale;
    doc["gameSettings"] = std::move(settings);
    // Write converters come last and in list order, so each sees the complete document and the
    // changes of those before it.
    for (const JsonConverter& converter : converters)
        if (converter.write) converter.write(doc);
    return doc;
}

std::string GameDataFileHandler::ToText(const GameData& gameData,
                                        const std::vector<JsonConverter>& converters) {
    std::string text;
    Print(ToJson(gameData, converters), 0, text);
    return text;
}

GameData GameDataFileHandler::FromText(std::string_view text,
                                       const std::vector<JsonConverter>& converters) {
    Json doc = hr::ParseJson<Json>(text);
    // Runs before the object check, so a read converter may be handed any JSON value, and what it
    // leaves behind is what gets checked.
    for (const JsonConverter& converter : converters)
        if (converter.read) converter.read(doc);
    if (!doc.is_object())
        throw std::runtime_error(std::string("the file holds ") + doc.type_name() +
                                 ", not a game record");
    // Members unknown to the code below are ignored, and so are gone from the file after the next
    // save.
    GameData data;
    ReadInt(doc, "coins", data.coins);
    ReadInt(doc, "currentMode", data.currentMode);
    ReadInt(doc, "currentPlayer", data.currentPlayer);
    ReadInt(doc, "currentLevel", data.currentLevel);
    ReadInt(doc, "unlockedLevelsInMode1", data.unlockedLevelsInMode1);
    ReadInt(doc, "unlockedLevelsInMode2", data.unlockedLevelsInMode2);
    // Unlike playersData and gameSettings below, a star list that is null is refused: ReadStars
    // accepts only an array.
    for (const auto& [key, stars] : {std::pair{"starsInMode1", &data.starsInMode1},
                                     std::pair{"starsInMode2", &data.starsInMode2}})
        if (const auto it = doc.find(key); it != doc.end()) *stars = ReadStars(*it, key);
    ReadInt(doc, "gameplaySessionCount", data.gameplaySessionCount);
    if (const auto it = doc.find("playersData"); it != doc.end() && !it->is_null())
        data.playersData = ReadPlayers(*it);
    // The settings are never absent in memory: a null in the file keeps the defaults.
    if (const auto it = doc.find("gameSettings"); it != doc.end() && !it->is_null())
        data.gameSettings = ReadSettings(*it);
    return data;
}

std::optional<GameData> GameDataFileHandler::LocalReadGameData() {
    const std::string path = FilePath();
    const hr::FileRead file = hr::FileStore::ReadText(path);
    if (file.status == hr::FileRead::Status::Missing) {
        hr::Log::Info("File path " + path + " is invalid");
        return std::nullopt;
    }
    // Holds the read error when the file could not be read; when it was read but not understood,
    // the exception's message replaces it.
    std::string failure = file.error;
    if (file.status == hr::FileRead::Status::Ok) {
        try {
            return FromText(file.text, converters);
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    hr::Log::Error(FailureText(failure, "LocalReadGameData", path));
    // Keep what the player had: the new-game file must not take its place.
    const std::string aside = hr::FileStore::SetAside(path);
    if (aside.empty())
        hr::Log::Error("The unreadable save file " + path + " could not be set aside");
    else
        hr::Log::Info("The unreadable save file is kept as " + aside);
    return std::nullopt;
}

void GameDataFileHandler::LocalSaveGameData(const GameData& gameData, bool flushToDisk) {
    const std::string path = FilePath();
    std::string failure;
    try {
        // ToText finishes before the write begins, so a record that cannot be turned into text
        // leaves the previous save file untouched.
        if (hr::FileStore::WriteAtomically(path, ToText(gameData, converters), &failure,
                                           flushToDisk))
            return;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    hr::Log::Error(FailureText(failure, "LocalSaveGameData", path));
}
