/*
 * Reads a level's JSON file into a LevelData, or refuses it as a whole. Load fetches the document
 * and hands it to Parse, which walks the fields through the small readers above it. Each reader is
 * given the path of its value, and the first bad value throws with that path in the message. Load
 * catches the exception, logs it and returns nothing, so a half-read level never reaches the
 * caller.
 */
#include "gameplay/LevelData.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "data/LevelFormat.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"

namespace {

using nlohmann::json;

// Every check in the readers ends here. The text must read as a sentence after the path, as in
// "gates[2].at[1] is not a number".
[[noreturn]] void Bad(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + " " + what);
}

// The range is tested on the double, before narrowing to float. Exactly 1e6 or -1e6 still passes.
float Number(const json& v, const std::string& where) {
    if (!v.is_number()) Bad(where, "is not a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e6) Bad(where, "is out of range");
    return static_cast<float>(d);
}

// The fallback stands in for an absent key only: a key that is present with null or a text is an
// error.
float NumberOr(const json& o, const char* key, float fallback, const std::string& where) {
    return o.contains(key) ? Number(o.at(key), where + "." + key) : fallback;
}

bool BoolOr(const json& o, const char* key, bool fallback, const std::string& where) {
    if (!o.contains(key)) return fallback;
    if (!o.at(key).is_boolean()) Bad(where + "." + key, "is not true or false");
    return o.at(key).get<bool>();
}

// An absent key and an empty text give the same result, so a caller that needs a text tests for
// empty.
std::string TextOr(const json& o, const char* key, const std::string& where) {
    if (!o.contains(key)) return "";
    if (!o.at(key).is_string()) Bad(where + "." + key, "is not a text");
    return o.at(key).get<std::string>();
}

const json& Object(const json& v, const std::string& where) {
    if (!v.is_object()) Bad(where, "is not an object");
    return v;
}

hr::Vec3 Vector(const json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 3) Bad(where, "is not [x, y, z]");
    return {Number(v[0], where + "[0]"), Number(v[1], where + "[1]"), Number(v[2], where + "[2]")};
}

hr::Vec3 VectorAt(const json& o, const char* key, const std::string& where) {
    if (!o.contains(key)) Bad(where, std::string("has no ") + key);
    return Vector(o.at(key), where + "." + key);
}

// The position is required; a missing heading means 0.
LevelPose Pose(const json& v, const std::string& where) {
    const json& o = Object(v, where);
    return {VectorAt(o, "at", where), NumberOr(o, "heading", 0, where)};
}

// Without a size the box is one unit each way. A zero or negative side is refused.
LevelBox Box(const json& v, const std::string& where) {
    const json& o = Object(v, where);
    LevelBox b{VectorAt(o, "at", where), {1, 1, 1}, NumberOr(o, "heading", 0, where)};
    if (o.contains("size")) b.size = Vector(o.at("size"), where + ".size");
    if (b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0) Bad(where + ".size", "is not positive");
    return b;
}

// An absent key gives an empty list, so lists are optional here and Parse itself insists on the
// ones a level needs. The entries keep the file's order, and each is read under its own path, such
// as "props[3]".
template <class T, class F>
std::vector<T> List(const json& doc, const char* key, F&& read) {
    std::vector<T> out;
    if (!doc.contains(key)) return out;
    const json& list = doc.at(key);
    if (!list.is_array()) Bad(key, "is not a list");
    for (size_t i = 0; i < list.size(); ++i)
        out.push_back(read(list[i], std::string(key) + "[" + std::to_string(i) + "]"));
    return out;
}

// Only the prefix is checked, since rfind from position 0 matches at the very start or not at all.
// What follows the colon is passed on unexamined.
std::vector<std::string> Events(const json& o, const char* key, const std::string& where) {
    std::vector<std::string> out;
    if (!o.contains(key)) return out;
    const json& list = o.at(key);
    if (!list.is_array()) Bad(where + "." + key, "is not a list");
    for (const json& e : list) {
        if (!e.is_string()) Bad(where + "." + key, "holds something that is not a text");
        const std::string event = e.get<std::string>();
        if (event.rfind("show:", 0) != 0 && event.rfind("hide:", 0) != 0 &&
            event.rfind("log:", 0) != 0)
            Bad(where + "." + key, "holds the unknown event '" + event + "'");
        out.push_back(event);
    }
    return out;
}

}  // namespace

// The indices count from 0 and the file names from 1: mode 0, level 4 gives
// levels/mode1/level05.json. The buffer holds the longest name two ints can produce.
std::string LevelFile::Name(int modeIndex, int levelIndex) {
    char name[48];
    std::snprintf(name, sizeof name, "levels/mode%d/level%02d.json", modeIndex + 1, levelIndex + 1);
    return name;
}

// Throws on the first problem, so the order of the checks decides which one is reported.
LevelData LevelFile::Parse(const json& doc) {
    Object(doc, "the level");
    LevelFormat::CheckVersion(doc);
    LevelData d;
    d.objective = TextOr(doc, "objective", "level");
    if (d.objective.empty()) Bad("objective", "is missing");
    d.timed = BoolOr(doc, "timed", false, "level");
    d.minutes = NumberOr(doc, "minutes", 0, "level");
    // Minutes default to 0, so a timed level that leaves them out is refused here too.
    if (d.timed && d.minutes <= 0) Bad("minutes", "must be above 0 for a timed level");
    // Read as a number so that 12.5 can be told from 12 and refused instead of being cut down. The
    // limit in Number keeps the cast within an int.
    const float coins = NumberOr(doc, "coins", 0, "level");
    if (coins < 0 || coins != std::floor(coins)) Bad("coins", "is not a whole number of coins");
    d.coins = static_cast<int>(coins);
    d.parSeconds = NumberOr(doc, "parSeconds", 0, "level");
    if (!doc.contains("spawn")) Bad("the level", "has no spawn");
    d.spawn = Pose(doc.at("spawn"), "spawn");
    d.ground = List<LevelBox>(doc, "ground", Box);
    if (d.ground.empty()) Bad("the level", "has no ground");
    d.buildings = List<LevelBox>(doc, "buildings", Box);
    if (doc.contains("trailer")) d.trailer = Pose(doc.at("trailer"), "trailer");
    if (doc.contains("alignment")) d.alignment = Pose(doc.at("alignment"), "alignment");
    // Pose runs first, as braces evaluate from left to right, and it establishes that v is an
    // object before the width is looked up.
    d.gates = List<LevelGate>(doc, "gates", [](const json& v, const std::string& where) {
        return LevelGate{Pose(v, where), NumberOr(v, "width", 10, where)};
    });
    if (!doc.contains("finish")) Bad("the level", "has no finish zone");
    d.finish = Box(doc.at("finish"), "finish");
    d.failZones = List<LevelBox>(doc, "failZones", Box);
    d.props = List<LevelBox>(doc, "props", Box);
    d.spinners = List<LevelBox>(doc, "spinners", Box);
    d.wanderers =
        List<LevelWanderer>(doc, "wanderers", [](const json& v, const std::string& where) {
            const json& o = Object(v, where);
            return LevelWanderer{VectorAt(o, "at", where), VectorAt(o, "centre", where),
                                 NumberOr(o, "range", 5, where)};
        });
    d.spawner = List<LevelBox>(doc, "spawner", Box);
    // Either no spawner at all or at least five objects; one to four are refused.
    if (!d.spawner.empty() && d.spawner.size() < 5) Bad("spawner", "needs five objects");
    d.triggers = List<LevelTrigger>(doc, "triggers", [](const json& v, const std::string& where) {
        LevelTrigger t;
        // Box also rejects an entry that is not an object, so it has to come before the lookups
        // below.
        t.box = Box(v, where);
        if (v.contains("tag")) t.tag = TextOr(v, "tag", where);
        t.collision = BoolOr(v, "collision", false, where);
        t.destroyAfter = BoolOr(v, "destroyAfter", false, where);
        t.onEnter = Events(v, "enter", where);
        t.onExit = Events(v, "exit", where);
        return t;
    });
    d.route = List<RoutePoint>(doc, "route", [](const json& v, const std::string& where) {
        const json& o = Object(v, where);
        return RoutePoint{VectorAt(o, "at", where), BoolOr(o, "reverse", false, where),
                          NumberOr(o, "speedKmh", 0, where)};
    });
    if (d.route.empty()) Bad("the level", "has no route");
    return d;
}

// An unreadable file and an invalid one both come back as nullopt; the reason is only in the log.
// The catch takes std::exception, which covers the JSON library's own errors as well as those from
// Bad.
std::optional<LevelData> LevelFile::Load(const std::string& fileName) {
    const std::optional<json> doc = hr::Assets::ReadContent(fileName);
    if (!doc) return std::nullopt;  // ReadContent logged why
    try {
        return Parse(*doc);
    } catch (const std::exception& e) {
        hr::Log::Error("Level file " + fileName + " is not a level: " + e.what());
        return std::nullopt;
    }
}
