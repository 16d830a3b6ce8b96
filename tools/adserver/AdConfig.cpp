/*
 * Turns the text of an uploaded ad configuration into a checked record, and such a record into the
 * answer a game fetches. CheckUpload settles the application and platform first and then copies
 * the fields it knows through a Reader, which keeps the first mismatch; unknown fields are
 * dropped, and a failure leaves no record. FetchAnswer renames the fields of a record and leaves
 * out what the record lacks. It does not check types again, so it needs a record in the shape
 * CheckUpload makes. Both directions share the constant tables below, whose order is also the
 * order of the keys written.
 */
#include "adserver/AdConfig.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "platform/core/Json.h"

namespace hr::adserver {
namespace {

using Json = nlohmann::json;

// The name serves the error messages. The members are in the exact spelling that records and
// answers use, whatever case the upload had.
struct Enumeration {
    const char* name;
    std::vector<std::string_view> members;
};

const Enumeration kPlatform{"Platform", {"Google", "Apple"}};
const Enumeration kAdShowMechanism{"AdShowMechanism", {"Priority", "RoundRobin"}};
const Enumeration kPlacementName{
    "PlacementName",
    {"Splash", "MainMenu", "LevelSelection", "PlayerSelection", "Gameplay", "Loading",
     "ExtraScene1", "ExtraScene2", "ExtraScene3"}};
// "None" is an ordinary member, stored and sent like the others, and not the same as a missing
// field. No table may hold an empty name, since MemberName uses that for "not found".
const Enumeration kBannerAdNetwork{"BannerAdNetwork",
                                   {"None", "Admob", "LevelPlay", "Applovin", "Facebook"}};
const Enumeration kBannerAdSize{"BannerAdSize",
                                {"StandardBanner", "AdaptiveBanner", "LargeBanner"}};
const Enumeration kAdPosition{
    "AdPosition", {"Top", "TopLeft", "TopRight", "Bottom", "BottomLeft", "BottomRight"}};
const Enumeration kInterstitialAdNetwork{
    "InterstitialAdNetwork", {"None", "Admob", "LevelPlay", "Chartboost", "Applovin", "Facebook"}};
const Enumeration kRewardedVideoAdNetwork{
    "RewardedVideoAdNetwork", {"None", "Admob", "LevelPlay", "Chartboost", "Applovin", "Facebook"}};
const Enumeration kAppOpenAdNetwork{"AppOpenAdNetwork", {"None", "Admob"}};
const Enumeration kMRECAdNetwork{"MRECAdNetwork", {"None", "Admob", "LevelPlay"}};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // Comparing the lengths first also keeps the index below inside both texts.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z, so the result does not depend on the locale and other bytes must
        // match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

/// The member name of `e` matching `text` ignoring case, or "".
std::string_view MemberName(const Enumeration& e, std::string_view text) {
    // The result is the table's own text and not part of the argument, so it stays valid after the
    // argument is gone.
    for (std::string_view m : e.members)
        if (SameIgnoringCase(m, text)) return m;
    return {};
}

/// A placement field: its upload name, its fetch key, and what it holds.
struct PlacementField {
    const char* upload;
    const char* fetch;  ///< nullptr: not part of the fetch answer
    // nullptr marks a field that holds a bool instead of a member name.
    const Enumeration* enumeration;
    // True for an array of member names, false for a single one.
    bool sequence;
};

// CheckUpload reads by the first name and FetchAnswer turns it into the second, so a new placement
// field needs just one row here. The order of the rows is the order of the keys in the record and
// in the answer.
const PlacementField kPlacementFields[] = {
    {"name", "name", &kPlacementName, false},
    {"bannerAd", "banner_ad", &kBannerAdNetwork, false},
    {"bannerAdSize", "banner_ad_size", &kBannerAdSize, false},
    {"bannerAdPosition", "banner_ad_position", &kAdPosition, false},
    {"allowBannerCollabsible", nullptr, nullptr, false},  // a bool; set only in the game's scene
    {"interstitialAdSequence", "interstitial_sequence", &kInterstitialAdNetwork, true},
    {"failOverInterstitialAd", "failover_interstitial", &kInterstitialAdNetwork, false},
    {"rewardedVideoAdSequence", "rewarded_sequence", &kRewardedVideoAdNetwork, true},
    {"failOverRewardedAd", "failover_rewarded", &kRewardedVideoAdNetwork, false},
    {"mrecAd", "mrec_ad", &kMRECAdNetwork, false},
    {"mrecAdPosition", "mrec_ad_position", &kAdPosition, false},
};

/// The identifiers of one network in the fetch answer: fetch key -> AdIds field.
struct NetworkIds {
    const char* network;
    // The first name is the key in the answer, the second the field looked up in the record.
    std::vector<std::pair<const char*, const char*>> keys;
};

// The field names must be spelled as in kAdIdsFields. Nothing compares the two tables, and a name
// the record does not have just leaves its identifier out of the answer.
const NetworkIds kNetworkIds[] = {
    {"Admob",
     {{"app_id", "admobAppId"},
      {"ad_unit_banner", "admobBannerId"},
      {"ad_unit_interstitial", "admobInterstitialId"},
      {"ad_unit_rewarded", "admobRewardedVideoId"},
      {"ad_unit_mrec", "admobMrecId"},
      {"ad_unit_app_open", "admobAppOpenId"}}},
    {"LevelPlay",
     {{"app_id", "levelPlayAppKey"},
      {"ad_unit_banner", "levelPlayBannerId"},
      {"ad_unit_interstitial", "levelPlayInterstitialId"},
      {"ad_unit_rewarded", "levelPlayRewardedVideoId"},
      {"ad_unit_mrec", "levelPlayMrecId"}}},
    {"Applovin", {{"sdk_key", "applovinSdkKey"}}},
    {"Facebook",
     {{"app_id", "facebookAppId"},
      {"ad_unit_banner", "facebookBannerId"},
      {"ad_unit_interstitial", "facebookInterstitialId"},
      {"ad_unit_rewarded", "facebookRewardedVideoId"}}},
    {"Chartboost", {{"app_id", "chartboostAppId"}, {"app_signature", "chartboostAppSignature"}}},
};

/// The AdIds fields in record order (the fetch answer does not carry facebookMrecId).
const char* const kAdIdsFields[] = {
    "admobAppId",
    "admobAppOpenId",
    "admobBannerId",
    "admobInterstitialId",
    "admobRewardedVideoId",
    "admobMrecId",
    "levelPlayAppKey",
    "levelPlayBannerId",
    "levelPlayInterstitialId",
    "levelPlayRewardedVideoId",
    "levelPlayMrecId",
    "applovinSdkKey",
    "facebookAppId",
    "facebookBannerId",
    "facebookInterstitialId",
    "facebookRewardedVideoId",
    "facebookMrecId",
    "chartboostAppId",
    "chartboostAppSignature",
};

/// Copies known fields from an outside object into a record, checking each one's type; the
/// first mismatch is kept as the error (named by its path, e.g. "placements[2].mrecAd").
class Reader {
  public:
    // An empty error text is the mark of success, so there is no separate flag to keep in step.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    bool Fail(const std::string& path, const std::string& what) {
        // Later mismatches are ignored, so callers may go on after a failure and the message still
        // names the first one.
        if (error_.empty()) error_ = "`" + path + "` " + what;
        return false;
    }

    void Text(const Json& in, const char* key, const std::string& path, OrderedJson& out) {
        // A missing field is no error in any of these copying methods. It stays missing in the
        // record, so FetchAnswer can leave it out too.
        const auto it = in.find(key);
        if (it == in.end()) return;
        // Null is kept as null, so the record still tells an emptied text from one that was not
        // sent.
        if (it->is_string() || it->is_null())
            out[key] = *it;
        else
            Fail(path + key, "must be a text or null");
    }
    void Bool(const Json& in, const char* key, const std::string& path, OrderedJson& out) {
        const auto it = in.find(key);
        if (it == in.end()) return;
        if (it->is_boolean())
            out[key] = it->get<bool>();
        else
            Fail(path + key, "must be true or false");
    }
    void Int32(const Json& in, const char* key, const std::string& path, OrderedJson& out) {
        const auto it = in.find(key);
        if (it == in.end()) return;
        // The library counts unsigned numbers as integers too, so the two kinds are compared
        // apart. Taking a huge unsigned value as signed could wrap it into the range. 2147483647
        // passes and 2147483648 does not; -2147483648 passes in the second half; 3.0 is a
        // floating-point number and fails both.
        const bool fits =
            (it->is_number_unsigned() &&
             it->get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int32_t>::max())) ||
            (it->is_number_integer() && !it->is_number_unsigned() &&
             it->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
             it->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max());
        if (fits)
            out[key] = it->get<std::int64_t>();
        else
            Fail(path + key, "must be a 32-bit whole number");
    }
    void Number(const Json& in, const char* key, const std::string& path, OrderedJson& out) {
        const auto it = in.find(key);
        if (it == in.end()) return;
        // Whole numbers are accepted as well and stored as floating point, so 2 becomes 2.0.
        if (it->is_number())
            out[key] = it->get<double>();
        else
            Fail(path + key, "must be a number");
    }
    /// An enumeration member name, matched ignoring case, stored in its exact spelling.
    std::string_view Enum(const Json& value, const Enumeration& e, const std::string& path) {
        // An empty result means that the failure is already recorded, so callers need only skip
        // storing the value.
        if (!value.is_string()) {
            Fail(path, std::string("must be a ") + e.name + " name");
            return {};
        }
        std::string_view name = MemberName(e, value.get_ref<const std::string&>());
        if (name.empty()) Fail(path, std::string("is not a ") + e.name + " name");
        return name;
    }
    void EnumField(const Json& in, const char* key, const Enumeration& e, const std::string& path,
                   OrderedJson& out) {
        const auto it = in.find(key);
        if (it == in.end()) return;
        // The path comes with its closing dot, or empty at the top level, so the key is simply
        // added: "placements[2]." and "mrecAd".
        std::string_view name = Enum(*it, e, path + key);
        if (!name.empty()) out[key] = std::string(name);
    }
    /// An array of member names; null stands for an empty sequence.
    void EnumSequence(const Json& in, const char* key, const Enumeration& e,
                      const std::string& path, OrderedJson& out) {
        const auto it = in.find(key);
        if (it == in.end()) return;
        if (it->is_null()) {
            out[key] = OrderedJson::array();
            return;
        }
        if (!it->is_array()) {
            Fail(path + key, std::string("must be an array of ") + e.name + " names");
            return;
        }
        OrderedJson names = OrderedJson::array();
        // Stops at the first bad member, which the error names by its index, as in
        // "placements[0].interstitialAdSequence[1]". The shortened array is still stored below,
        // but CheckUpload throws the record away after a failure.
        for (size_t i = 0; i < it->size() && !failed(); ++i) {
            std::string_view name = Enum((*it)[i], e, path + key + "[" + std::to_string(i) + "]");
            if (!name.empty()) names.push_back(std::string(name));
        }
        out[key] = std::move(names);
    }

    void Placement(const Json& in, const std::string& path, OrderedJson& out) {
        if (!in.is_object()) {
            Fail(path, "must be an object");
            return;
        }
        // Set before any field is read, so a placement without known fields is stored as {} and
        // not as null.
        out = OrderedJson::object();
        const std::string prefix = path + ".";
        for (const PlacementField& f : kPlacementFields) {
            if (failed()) return;
            // This has to be tested first, because the other two branches follow the pointer.
            if (f.enumeration == nullptr)
                Bool(in, f.upload, prefix, out);
            else if (f.sequence)
                EnumSequence(in, f.upload, *f.enumeration, prefix, out);
            else
                EnumField(in, f.upload, *f.enumeration, prefix, out);
        }
    }

  private:
    std::string error_;
};

}  // namespace

// The rule for identifiers that may enter a record. Since the first character must be a letter or
// digit and a slash is not allowed, texts such as "..", ".x" and "a/b" are refused.
bool IsValidBundleId(std::string_view id) {
    if (id.empty() || id.size() > 200) return false;
    // Written out instead of using the library's test, so that the locale cannot let other letters
    // in.
    auto alnum = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    if (!alnum(id.front())) return false;
    for (const char c : id)
        if (!alnum(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

std::string CanonicalPlatform(std::string_view text) {
    // "google" gives "Google", and an unknown platform gives an empty text, which CheckUpload uses
    // as its test.
    return std::string(MemberName(kPlatform, text));
}

CheckedUpload CheckUpload(std::string_view text) {
    CheckedUpload r;
    Json in;
    try {
        in = hr::ParseJson(text);
    } catch (const hr::JsonTooDeep& e) {
        // Caught ahead of the general handler, so the uploader learns about the nesting instead of
        // being told that the text is not JSON.
        r.error = std::string("the upload is refused: ") + e.what();
        return r;
    } catch (const std::exception&) {
        r.error = "the upload is not JSON";
        return r;
    }
    if (!in.is_object()) {
        r.error = "the upload must be a JSON object";
        return r;
    }
    const auto id = in.find("bundleIdentifier");
    // The type is checked before the text is used, because get_ref throws on a value of another
    // type.
    if (id == in.end() || !id->is_string()) {
        r.error = "`bundleIdentifier` must be a text";
        return r;
    }
    if (!IsValidBundleId(id->get_ref<const std::string&>())) {
        r.error =
            "`bundleIdentifier` must be 1 to 200 of A-Z a-z 0-9 . _ - starting with a "
            "letter or digit";
        return r;
    }
    const auto platform = in.find("platform");
    if (platform == in.end() || !platform->is_string() ||
        CanonicalPlatform(platform->get_ref<const std::string&>()).empty()) {
        r.error = "`platform` must be \"Google\" or \"Apple\"";
        return r;
    }
    // Both are set before the remaining fields are checked, so they are filled in even when the
    // upload is refused further down.
    r.bundleId = id->get<std::string>();
    r.platform = CanonicalPlatform(platform->get_ref<const std::string&>());

    Reader read;
    // A reference to the result's own record, so each call below writes straight into it. The
    // calls are in the order in which the record keeps its keys.
    OrderedJson& rec = r.record;
    rec = OrderedJson::object();
    read.Text(in, "appName", "", rec);
    // Taken from the checked values and not from the input; for the platform this stores the exact
    // spelling.
    rec["bundleIdentifier"] = r.bundleId;
    read.Text(in, "appleId", "", rec);
    rec["platform"] = r.platform;
    read.EnumField(in, "adShowMechanism", kAdShowMechanism, "", rec);
    read.Bool(in, "stopShowingAds", "", rec);
    read.Bool(in, "useTestAds", "", rec);
    read.EnumField(in, "appOpenAd", kAppOpenAdNetwork, "", rec);
    // Null, an empty array and a missing field stay three different things: null is stored and
    // gives no scenes in the answer, an empty array gives empty scenes, and a missing field is not
    // stored at all.
    if (const auto p = in.find("placements"); p != in.end() && !read.failed()) {
        if (p->is_null()) {
            rec["placements"] = nullptr;
        } else if (!p->is_array()) {
            read.Fail("placements", "must be an array of placement objects or null");
        } else {
            OrderedJson list = OrderedJson::array();
            for (size_t i = 0; i < p->size() && !read.failed(); ++i) {
                // Stays null if the element is not an object. It is still added to the list, but
                // the failure makes the whole record go.
                OrderedJson placement;
                read.Placement((*p)[i], "placements[" + std::to_string(i) + "]", placement);
                list.push_back(std::move(placement));
            }
            rec["placements"] = std::move(list);
        }
    }
    if (const auto s = in.find("settings"); s != in.end() && !read.failed()) {
        // Unlike placements, settings and adIds may be left out but may not be null.
        if (!s->is_object()) {
            read.Fail("settings", "must be an object");
        } else {
            OrderedJson settings = OrderedJson::object();
            read.Bool(*s, "showAppOpenAdAfterEveryInterstitial", "settings.", settings);
            read.Bool(*s, "retryAfterFailingToLoadAd", "settings.", settings);
            read.Int32(*s, "maxRetryCount", "settings.", settings);
            read.Number(*s, "retryInterval", "settings.", settings);
            rec["settings"] = std::move(settings);
        }
    }
    if (const auto a = in.find("adIds"); a != in.end() && !read.failed()) {
        if (!a->is_object()) {
            read.Fail("adIds", "must be an object");
        } else {
            OrderedJson ids = OrderedJson::object();
            // Going through the fixed list rather than the input's own keys is what drops unknown
            // identifiers and gives each record the same order.
            for (const char* field : kAdIdsFields)
                read.Text(*a, field, "adIds.", ids);
            rec["adIds"] = std::move(ids);
        }
    }
    if (read.failed()) {
        r.error = read.error();
        // A partly filled record must not reach the caller, so it is replaced by an empty value.
        r.record = OrderedJson();
        return r;
    }
    // Set only here, after the last check; the returns above all carry an error text instead.
    r.ok = true;
    return r;
}

OrderedJson FetchAnswer(const OrderedJson& record) {
    OrderedJson out = OrderedJson::object();
    // The value is read as a bool without a test. That holds because Reader::Bool lets nothing
    // else into a record.
    if (const auto it = record.find("stopShowingAds"); it != record.end()) {
        // A version of 0 (or less) applies the switch to every version of the application.
        out["hide_ads"] = it->get<bool>() ? 1 : 0;
        out["serving_affected_version"] = "0";
    }
    if (const auto it = record.find("adShowMechanism"); it != record.end())
        out["ad_show_mechanism"] = *it;
    if (const auto it = record.find("appOpenAd"); it != record.end()) out["app_open_ad"] = *it;
    if (const auto s = record.find("settings"); s != record.end()) {
        // The other settings, the retry ones, have no key in the answer, so the game keeps its
        // own.
        if (const auto it = s->find("showAppOpenAdAfterEveryInterstitial"); it != s->end())
            out["app_open_after_inter_status"] = it->get<bool>() ? 1 : 0;
    }
    // A record may hold null here. Then the answer has no "scenes" key, which differs from sending
    // an empty list.
    if (const auto p = record.find("placements"); p != record.end() && p->is_array()) {
        OrderedJson scenes = OrderedJson::array();
        for (const OrderedJson& placement : *p) {
            OrderedJson scene = OrderedJson::object();
            for (const PlacementField& f : kPlacementFields) {
                // Skips allowBannerCollabsible, which is stored in the record but not sent.
                if (f.fetch == nullptr) continue;
                if (const auto it = placement.find(f.upload); it != placement.end())
                    scene[f.fetch] = *it;
            }
            // Added even when it is empty, so the scenes match the placements in number and order.
            scenes.push_back(std::move(scene));
        }
        out["scenes"] = std::move(scenes);
    }
    if (const auto a = record.find("adIds"); a != record.end() && a->is_object()) {
        // Every network is sent: the game sets all identifiers of a network it finds, and an
        // identifier the upload left empty (null or missing) is left out, which reads as absent.
        OrderedJson ids = OrderedJson::object();
        for (const NetworkIds& n : kNetworkIds) {
            OrderedJson network = OrderedJson::object();
            for (const auto& [key, field] : n.keys) {
                // The test for a text skips a stored null. An empty text is still a text and is
                // sent as it is.
                if (const auto it = a->find(field); it != a->end() && it->is_string())
                    network[key] = *it;
            }
            // A network without a single identifier is sent as {}. If the record has no adIds at
            // all, the answer has no "ids" either.
            ids[n.network] = std::move(network);
        }
        out["ids"] = std::move(ids);
    }
    return out;
}

}  // namespace hr::adserver
