/*
 * Writes an ad configuration as ordered JSON and reads the same shape back over an existing
 * configuration. AppDataJson builds the object top down through PlacementJson, Names and
 * ForEachId. ReadAppDataJson hands each key to a Reader, which looks it up, checks its kind and
 * either assigns the value or records a problem. Reading goes on past a bad field, so one call can
 * report several problems and still apply the good values. The identifiers share ForEachId in both
 * directions; other keys are spelled once for writing and once for reading, and the two must stay
 * the same.
 */
#include "ads/service/AdConfiguration.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace TovrinStudio {

namespace {

using ojson = nlohmann::ordered_json;

// A float as the shortest decimal that reads back as the same float, so 0.1 is written 0.1.
double ShortestDouble(float value) {
    // Widening 0.1f straight to double would give 0.10000000149011612; going through the text
    // "0.1" gives the double nearest to 0.1 instead.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // On an error there is no text to parse, so the plainly widened value is returned. Otherwise a
    // terminator is put at `end`, because to_chars writes none and strtod needs one.
    if (ec != std::errc()) return value;
    *end = '\0';
    return std::strtod(buffer, nullptr);
}

template <class E>
ojson Names(const std::vector<E>& values) {
    // Starting from an explicit array makes an empty sequence come out as [] and not as null.
    ojson out = ojson::array();
    for (E v : values)
        out.push_back(EnumName(v));
    return out;
}

// The ordered object keeps insertion order, so the order of these assignments is the order of the
// keys in the output. The keys must match those in Reader::ReadPlacement, including the spelling
// allowBannerCollabsible.
ojson PlacementJson(const Placement& p) {
    ojson o = ojson::object();
    o["name"] = EnumName(p.name);
    o["bannerAd"] = EnumName(p.bannerAd);
    o["bannerAdSize"] = EnumName(p.bannerAdSize);
    o["bannerAdPosition"] = EnumName(p.bannerAdPosition);
    o["allowBannerCollabsible"] = p.allowBannerCollabsible;
    o["interstitialAdSequence"] = Names(p.interstitialAdSequence);
    o["failOverInterstitialAd"] = EnumName(p.failOverInterstitialAd);
    o["rewardedVideoAdSequence"] = Names(p.rewardedVideoAdSequence);
    o["failOverRewardedAd"] = EnumName(p.failOverRewardedAd);
    o["mrecAd"] = EnumName(p.mrecAd);
    o["mrecAdPosition"] = EnumName(p.mrecAdPosition);
    return o;
}

// The 19 identifier fields by name, in field order.
template <class Ids, class F>
void ForEachId(Ids& ids, F&& f) {
    // Ids is deduced as const AdIds when writing and as AdIds when reading, so `f` gets a
    // read-only or a writable reference to the same member. One line here makes an identifier both
    // written and read.
    f("admobAppId", ids.admobAppId);
    f("admobAppOpenId", ids.admobAppOpenId);
    f("admobBannerId", ids.admobBannerId);
    f("admobInterstitialId", ids.admobInterstitialId);
    f("admobRewardedVideoId", ids.admobRewardedVideoId);
    f("admobMrecId", ids.admobMrecId);
    f("levelPlayAppKey", ids.levelPlayAppKey);
    f("levelPlayBannerId", ids.levelPlayBannerId);
    f("levelPlayInterstitialId", ids.levelPlayInterstitialId);
    f("levelPlayRewardedVideoId", ids.levelPlayRewardedVideoId);
    f("levelPlayMrecId", ids.levelPlayMrecId);
    f("applovinSdkKey", ids.applovinSdkKey);
    f("facebookAppId", ids.facebookAppId);
    f("facebookBannerId", ids.facebookBannerId);
    f("facebookInterstitialId", ids.facebookInterstitialId);
    f("facebookRewardedVideoId", ids.facebookRewardedVideoId);
    f("facebookMrecId", ids.facebookMrecId);
    f("chartboostAppId", ids.chartboostAppId);
    f("chartboostAppSignature", ids.chartboostAppSignature);
}

// Reads the upload shape field by field; a bad value leaves its field and is reported.
class Reader {
  public:
    std::vector<std::string> problems;

    // `at` is the path prefix for messages, such as "adIds.", and is empty at the top level. An
    // explicit null clears the text, while an absent key keeps it; the other readers report null
    // as a bad value.
    void Text(const nlohmann::json& o, const char* key, std::string& out, const std::string& at) {
        const auto* v = Find(o, key);
        if (!v) return;
        if (v->is_string())
            out = v->get<std::string>();
        else if (v->is_null())
            out.clear();
        else
            Problem(at + key, "is not a text");
    }
    void Bool(const nlohmann::json& o, const char* key, bool& out, const std::string& at) {
        const auto* v = Find(o, key);
        if (!v) return;
        if (v->is_boolean())
            out = v->get<bool>();
        else
            Problem(at + key, "is not true or false");
    }
    void Int(const nlohmann::json& o, const char* key, std::int32_t& out, const std::string& at) {
        const auto* v = Find(o, key);
        if (!v) return;
        // The upper bound keeps the cast to 32 bits lossless. A number written as 3.0 is a float
        // to the JSON library and is refused, even though its value is whole.
        if (v->is_number_integer() && v->get<std::int64_t>() >= 0 &&
            v->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max())
            out = static_cast<std::int32_t>(v->get<std::int64_t>());
        else
            Problem(at + key, "is not a whole number from 0 up");
    }
    void Float(const nlohmann::json& o, const char* key, float& out, const std::string& at) {
        const auto* v = Find(o, key);
        if (!v) return;
        // Whole numbers count as well, so 5 is read as 5.0f. Both bounds, 0 and 1000000, are
        // accepted.
        if (v->is_number() && v->get<double>() >= 0 && v->get<double>() <= 1e6)
            out = v->get<float>();
        else
            Problem(at + key, "is not a number of seconds");
    }
    template <class E>
    void Enum(const nlohmann::json& o, const char* key, E& out, const std::string& at) {
        const auto* v = Find(o, key);
        if (!v) return;
        if (auto e = EnumOf<E>(*v))
            out = *e;
        else
            Problem(at + key, "is not one of the " + std::string(EnumNames<E>::type) + " names");
    }
    template <class E>
    void Sequence(const nlohmann::json& o, const char* key, std::vector<E>& out,
                  const std::string& at) {
        const auto* v = Find(o, key);
        if (!v) return;
        if (!v->is_array()) {
            Problem(at + key, "is not a list");
            return;
        }
        // Unknown entries are reported and dropped while the rest keep their order: "Admob", "X",
        // "Facebook" yields two networks and one problem whose path ends in [1]. The target is
        // replaced even when no entry survives.
        std::vector<E> values;
        for (size_t i = 0; i < v->size(); ++i) {
            if (auto e = EnumOf<E>((*v)[i]))
                values.push_back(*e);
            else
                Problem(at + key + "[" + std::to_string(i) + "]",
                        "is not one of the " + std::string(EnumNames<E>::type) + " names");
        }
        out = std::move(values);
    }

    // A field whose key is absent or whose value is rejected keeps what `p` already held.
    void ReadPlacement(const nlohmann::json& o, Placement& p, const std::string& at) {
        Enum(o, "name", p.name, at);
        Enum(o, "bannerAd", p.bannerAd, at);
        Enum(o, "bannerAdSize", p.bannerAdSize, at);
        Enum(o, "bannerAdPosition", p.bannerAdPosition, at);
        Bool(o, "allowBannerCollabsible", p.allowBannerCollabsible, at);
        Sequence(o, "interstitialAdSequence", p.interstitialAdSequence, at);
        Enum(o, "failOverInterstitialAd", p.failOverInterstitialAd, at);
        Sequence(o, "rewardedVideoAdSequence", p.rewardedVideoAdSequence, at);
        Enum(o, "failOverRewardedAd", p.failOverRewardedAd, at);
        Enum(o, "mrecAd", p.mrecAd, at);
        Enum(o, "mrecAdPosition", p.mrecAdPosition, at);
    }

    void Problem(const std::string& where, const std::string& what) {
        problems.push_back(where + " " + what);
    }

    // Tells an absent key (nullptr) from one that holds null, which Text relies on. The pointer
    // refers into `o`, so it must not outlive that JSON.
    static const nlohmann::json* Find(const nlohmann::json& o, const char* key) {
        const auto it = o.find(key);
        return it == o.end() ? nullptr : &*it;
    }

    template <class E>
    static std::optional<E> EnumOf(const nlohmann::json& v) {
        // An integer goes to ParseEnum as its decimal text, so 1 is looked up as "1"; other kinds,
        // fractions included, give nullopt.
        if (v.is_string()) return ParseEnum<E>(v.get_ref<const std::string&>());
        if (v.is_number_integer()) return ParseEnum<E>(std::to_string(v.get<std::int64_t>()));
        return std::nullopt;
    }
};

}  // namespace

nlohmann::ordered_json AppDataJson(const AdConfiguration& c) {
    // Empty texts, empty lists and default values are written too, so the result always carries
    // the full set of keys.
    ojson o = ojson::object();
    o["appName"] = c.appName;
    o["bundleIdentifier"] = c.bundleIdentifier;
    o["appleId"] = c.appleId;
    o["platform"] = EnumName(c.platform);
    o["adShowMechanism"] = EnumName(c.adShowMechanism);
    o["stopShowingAds"] = c.stopShowingAds;
    o["useTestAds"] = c.useTestAds;
    o["appOpenAd"] = EnumName(c.appOpenAd);
    ojson placements = ojson::array();
    for (const Placement& p : c.placements)
        placements.push_back(PlacementJson(p));
    o["placements"] = std::move(placements);
    ojson settings = ojson::object();
    settings["showAppOpenAdAfterEveryInterstitial"] =
        c.settings.showAppOpenAdAfterEveryInterstitial;
    settings["retryAfterFailingToLoadAd"] = c.settings.retryAfterFailingToLoadAd;
    settings["maxRetryCount"] = c.settings.maxRetryCount;
    settings["retryInterval"] = ShortestDouble(c.settings.retryInterval);
    o["settings"] = std::move(settings);
    ojson ids = ojson::object();
    ForEachId(c.adIds, [&](const char* key, const std::string& value) { ids[key] = value; });
    o["adIds"] = std::move(ids);
    return o;
}

// Values are applied as they are read, so `c` may have changed even when problems are returned; a
// caller that wants all or nothing must read into a copy.
std::vector<std::string> ReadAppDataJson(const nlohmann::json& json, AdConfiguration& c) {
    Reader r;
    if (!json.is_object()) {
        r.Problem("the configuration", "is not a JSON object");
        return r.problems;
    }
    r.Text(json, "appName", c.appName, "");
    r.Text(json, "bundleIdentifier", c.bundleIdentifier, "");
    r.Text(json, "appleId", c.appleId, "");
    r.Enum(json, "platform", c.platform, "");
    r.Enum(json, "adShowMechanism", c.adShowMechanism, "");
    r.Bool(json, "stopShowingAds", c.stopShowingAds, "");
    r.Bool(json, "useTestAds", c.useTestAds, "");
    r.Enum(json, "appOpenAd", c.appOpenAd, "");
    if (const auto* list = Reader::Find(json, "placements")) {
        if (!list->is_array()) {
            r.Problem("placements", "is not a list");
        } else {
            // The list is built afresh and replaces the old one as a whole, so placements are not
            // merged by name or index, and an empty array removes them all.
            std::vector<Placement> placements;
            for (size_t i = 0; i < list->size(); ++i) {
                // The index counts JSON entries, skipped ones included, so it can differ from the
                // position in c.placements.
                const std::string at = "placements[" + std::to_string(i) + "].";
                if (!(*list)[i].is_object()) {
                    // Drops the trailing dot, so "placements[2]." is reported as "placements[2]".
                    r.Problem(at.substr(0, at.size() - 1), "is not an object");
                    continue;
                }
                // Starts from the defaults, so a key missing here does not inherit the earlier
                // configuration's value.
                Placement p;
                r.ReadPlacement((*list)[i], p, at);
                placements.push_back(std::move(p));
            }
            c.placements = std::move(placements);
        }
    }
    // Unlike placements, settings are read over the current values: a section holding just
    // maxRetryCount changes that field alone.
    if (const auto* s = Reader::Find(json, "settings")) {
        if (!s->is_object()) {
            r.Problem("settings", "is not an object");
        } else {
            r.Bool(*s, "showAppOpenAdAfterEveryInterstitial",
                   c.settings.showAppOpenAdAfterEveryInterstitial, "settings.");
            r.Bool(*s, "retryAfterFailingToLoadAd", c.settings.retryAfterFailingToLoadAd,
                   "settings.");
            r.Int(*s, "maxRetryCount", c.settings.maxRetryCount, "settings.");
            r.Float(*s, "retryInterval", c.settings.retryInterval, "settings.");
        }
    }
    // Identifiers are merged the same way; a null or an empty text clears one.
    if (const auto* ids = Reader::Find(json, "adIds")) {
        if (!ids->is_object()) {
            r.Problem("adIds", "is not an object");
        } else {
            ForEachId(c.adIds, [&](const char* key, std::string& value) {
                r.Text(*ids, key, value, "adIds.");
            });
        }
    }
    return r.problems;
}

}  // namespace TovrinStudio
