/*
 * Reads the lists of trucks, modes and daily prizes from JSON content files into entry structs.
 * Each loader gets its array from ReadList, reads every entry through a Fields object, which swaps
 * bad values for defaults and remembers the first fault, and passes that fault to ReportBadEntry.
 * ReadModeLook handles a mode's optional look fields separately. Faults go to the log, not to the
 * caller: a file that cannot be used gives an empty list.
 */
#include "data/ContentReader.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "data/LevelFormat.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/device/FileStore.h"

namespace {

using nlohmann::json;

// The list `key` of the content file at `path`, or nothing after an error line.
// The list `key` of the file's root; `checkRoot`, when given, throws why this game does not
// read the file at all.
std::optional<json> ReadList(const std::string& path, const char* key,
                             void (*checkRoot)(const json&) = nullptr) {
    const hr::FileRead read = hr::FileStore::ReadText(path);
    if (read.status != hr::FileRead::Status::Ok) {
        hr::Log::Error("Content file " + path + " cannot be read" +
                       (read.error.empty() ? "" : ": " + read.error));
        return std::nullopt;
    }
    json root;
    try {
        root = hr::ParseJson(read.text);
    } catch (const std::exception& e) {
        hr::Log::Error("Content file " + path + " is not valid JSON: " + e.what());
        return std::nullopt;
    }
    // Runs before the search for `key`, so a file turned down as a whole gets that reason and not
    // a complaint about a missing list.
    if (checkRoot) try {
            checkRoot(root);
        } catch (const std::exception& e) {
            hr::Log::Error("Content file " + path + " is not read: " + e.what());
            return std::nullopt;
        }
    // contains comes before operator[], which would insert a null under a missing key, as `root`
    // is not const.
    if (!root.is_object() || !root.contains(key) || !root[key].is_array()) {
        hr::Log::Error("Content file " + path + " has no list \"" + key + "\"");
        return std::nullopt;
    }
    return root[key];
}

// Reads entry fields, remembering the first that is missing or of the wrong type.
class Fields {
  public:
    // Keeps a reference, so the entry must outlive this object. The loaders create one per pass of
    // their loop, while the list is still held.
    explicit Fields(const json& entry) : entry_(entry) {}
    std::string Text(const char* name, bool required = true) {
        // A null `v` needs no note here, since Find has already noted a required field that is
        // missing. Only a wrong type is left to record, and both cases give an empty text.
        const json* v = Find(name, required);
        if (v && v->is_string()) return v->get<std::string>();
        if (v) Bad(name);
        return {};
    }
    int Int(const char* name, int min, int max, int fallback) {
        const json* v = Find(name, true);
        // The range is checked as long long before the cast, so 3000000000 is refused and not cut
        // down to an int. A number written 5.0 is a floating-point value to the JSON library and
        // is refused too.
        if (v && v->is_number_integer() && v->get<long long>() >= min && v->get<long long>() <= max)
            return static_cast<int>(v->get<long long>());
        if (v) Bad(name);
        return fallback;
    }
    float Number(const char* name, double min, double max) {
        const json* v = Find(name, true);
        // is_number accepts whole numbers as well as fractions, and both limits are inclusive.
        if (v && v->is_number() && v->get<double>() >= min && v->get<double>() <= max)
            return v->get<float>();
        if (v) Bad(name);
        return 0;
    }
    bool Bool(const char* name, bool fallback) {
        const json* v = Find(name, true);
        if (v && v->is_boolean()) return v->get<bool>();
        if (v) Bad(name);
        return fallback;
    }
    /// A colour written "#RRGGBB"; `fallback` when the entry leaves it out.
    hr::Color Colour(const char* name, hr::Color fallback) {
        const json* v = Find(name, false);
        if (!v) return fallback;
        // A value that is not text becomes an empty string, which fails the length test and is
        // noted as bad, whereas a colour left out is allowed.
        const std::string text = v->is_string() ? v->get<std::string>() : "";
        const bool hex = text.size() == 7 && text[0] == '#' &&
                         text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        // Exactly six hex digits follow the '#', so stoul can neither throw nor overflow:
        // "#FF8000" gives 0xFF8000.
        if (hex)
            return hr::Color::FromRgb(
                static_cast<unsigned>(std::stoul(text.substr(1), nullptr, 16)));
        Bad(name);
        return fallback;
    }
    /// What was wrong with the first bad field ("" when every field read well).
    const std::string& bad() const { return bad_; }

  private:
    // Returns null both for an entry that is not an object and for an absent field; an optional
    // field that is absent leaves no note. The pointer leads into the entry and is valid only as
    // long as that is.
    const json* Find(const char* name, bool required) {
        if (!entry_.is_object()) {
            if (bad_.empty()) bad_ = "is not an object";
            return nullptr;
        }
        auto it = entry_.find(name);
        if (it == entry_.end()) {
            if (required) Bad(name);
            return nullptr;
        }
        return &*it;
    }
    void Bad(const char* name) {
        // Only the first fault is kept, so ReportBadEntry writes at most one line per entry,
        // however many fields are bad.
        if (bad_.empty()) bad_ = std::string("has a bad or missing \"") + name + "\"";
    }
    const json& entry_;
    std::string bad_;
};

// Entries keep their places (a truck's lock state, a mode and a day are known by position),
// so a bad field is reported and replaced by its default.
void ReportBadEntry(const std::string& path, size_t index, const std::string& why) {
    if (why.empty()) return;
    hr::Log::Error("Content file " + path + ": entry " + std::to_string(index) + " " + why +
                   "; defaults are used");
}

// The optional look fields of mode `index` (its level scene's and its level cards'): a bad one is
// an error line naming its place in the file, and the mode keeps that field's default.
void ReadModeLook(const std::string& path, size_t index, const json& entry, ModeEntry& m) {
    // Silent, because Fields has read the same entry before and noted that it is not an object.
    if (!entry.is_object()) return;
    const std::string at = "modes[" + std::to_string(index) + "].";
    auto bad = [&](const std::string& field, const std::string& what) {
        hr::Log::Error("Content file " + path + ": " + at + field + " " + what +
                       "; the default is used");
    };
    if (auto it = entry.find("environment"); it != entry.end()) {
        if (it->is_string() && !it->get<std::string>().empty())
            m.environment = it->get<std::string>();
        else
            bad("environment", "is not a name");
    }
    if (auto it = entry.find("fog"); it != entry.end()) {
        if (const std::optional<hr::Color> fog = ContentReader::ColorOf(*it))
            m.fog = *fog;
        else
            bad("fog", "is not four numbers from 0 to 1");
    }
    if (auto it = entry.find("cards"); it != entry.end()) {
        // Comparing a JSON value with text is false for any other type, so a number here lands in
        // the error branch.
        if (*it == "plate")
            m.cards = LevelCardStyle::Plate;
        else if (*it == "marker")
            m.cards = LevelCardStyle::Marker;
        else
            bad("cards", "is not \"plate\" or \"marker\"");
    }
    if (auto it = entry.find("unlockByVideo"); it != entry.end()) {
        if (it->is_boolean())
            m.unlockByVideo = it->get<bool>();
        else
            bad("unlockByVideo", "is not true or false");
    }
    if (auto it = entry.find("minimapHeights"); it != entry.end()) {
        if (!it->is_object()) {
            bad("minimapHeights", "is not an object");
            return;
        }
        // Starts from the mode's present heights, so a file that gives only one limit has it
        // compared with the default of the other.
        float heights[2] = {m.minimapMinimumHeight, m.minimapMaximumHeight};
        const char* names[2] = {"minimum", "maximum"};
        for (int i = 0; i < 2; ++i) {
            auto h = it->find(names[i]);
            if (h == it->end()) continue;
            if (h->is_number() && h->get<double>() > 0 && h->get<double>() <= 10'000)
                heights[i] = h->get<float>();
            else
                bad(std::string("minimapHeights.") + names[i],
                    "is not a height above 0 and up to 10000 m");
        }
        // The pair is taken together or not at all: a minimum of 60 with a maximum of 40 leaves
        // both defaults in place. Equal heights pass.
        if (heights[0] > heights[1])
            bad("minimapHeights", "has its minimum above its maximum");
        else {
            m.minimapMinimumHeight = heights[0];
            m.minimapMaximumHeight = heights[1];
        }
    }
}

}  // namespace

// Takes exactly four numbers, each from 0 to 1 inclusive. One bad number rejects the whole colour,
// and an array of three is refused, so the fourth cannot be left out.
std::optional<hr::Color> ContentReader::ColorOf(const json& value) {
    if (!value.is_array() || value.size() != 4) return std::nullopt;
    float c[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!value[i].is_number() || value[i].get<double>() < 0 || value[i].get<double>() > 1)
            return std::nullopt;
        c[i] = value[i].get<float>();
    }
    return hr::Color{c[0], c[1], c[2], c[3]};
}

std::vector<TruckEntry> ContentReader::LoadTrucks(const std::string& path) {
    std::vector<TruckEntry> out;
    const std::optional<json> list = ReadList(path, "trucks");
    // An unusable file and an empty list both give an empty result; only the first leaves an error
    // line.
    if (!list) return out;
    for (size_t i = 0; i < list->size(); ++i) {
        Fields f((*list)[i]);
        TruckEntry t;
        t.info.name = f.Text("name");
        t.model = f.Text("model", false);
        t.info.coinsPrice = f.Int("coinsPrice", 0, 1'000'000'000, 0);
        // A truck whose isLocked is missing or not a boolean counts as locked.
        t.info.isLocked = f.Bool("isLocked", true);
        t.info.speed = f.Number("speed", 0, 100);
        t.info.brakes = f.Number("brakes", 0, 100);
        t.info.control = f.Number("control", 0, 100);
        // Passing the entry's own default as the fallback keeps it when the colour is absent or
        // bad.
        t.colour = f.Colour("colour", t.colour);
        ReportBadEntry(path, i, f.bad());
        out.push_back(std::move(t));
    }
    return out;
}

std::vector<ModeEntry> ContentReader::LoadModes(const std::string& path) {
    std::vector<ModeEntry> out;
    // CheckVersion turns the whole file down by throwing, and the result is then no modes at all.
    const std::optional<json> list = ReadList(path, "modes", LevelFormat::CheckVersion);
    if (!list) return out;
    for (size_t i = 0; i < list->size(); ++i) {
        Fields f((*list)[i]);
        ModeEntry m;
        m.title = f.Text("title", false);
        m.picture = f.Text("picture", false);
        // The fallback 0 lies outside the accepted 1 to 1000, so a mode with a bad count has no
        // levels, and RunParTool's inner loop passes over it.
        m.levelCount = f.Int("levelCount", 1, 1000, 0);
        ReportBadEntry(path, i, f.bad());
        ReadModeLook(path, i, (*list)[i], m);
        out.push_back(std::move(m));
    }
    // The shortage is only logged: the list is returned short and not filled up, so code that
    // indexes it by mode has to check its size.
    if (out.size() < static_cast<size_t>(kModeCount))
        hr::Log::Error("Content file " + path + " lists " + std::to_string(out.size()) +
                       " of the " + std::to_string(kModeCount) +
                       " modes: a mode without an entry has no levels");
    return out;
}

std::vector<hr::DailyPrize> ContentReader::LoadPrizes(const std::string& path) {
    std::vector<hr::DailyPrize> out;
    const std::optional<json> list = ReadList(path, "prizes");
    if (!list) return out;
    for (size_t i = 0; i < list->size(); ++i) {
        Fields f((*list)[i]);
        hr::DailyPrize p;
        p.unit = f.Text("unit");
        // The range reaches equally far on both sides of 0, so a negative amount is read as it
        // stands; a missing or bad one becomes 0.
        p.amount = f.Int("amount", -1'000'000'000, 1'000'000'000, 0);
        p.picture.name = f.Text("picture", false);
        ReportBadEntry(path, i, f.bad());
        out.push_back(std::move(p));
    }
    return out;
}
