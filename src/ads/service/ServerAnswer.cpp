/*
 * Applies a JSON reply to an AdConfiguration and returns an empty text on success or the reason
 * for refusal. The body is parsed first, then Apply goes through the known keys, leaving the
 * fields of absent keys alone. Small readers check the kind of each value and throw BadAnswer,
 * which ends the pass. Fields written before that point keep their new values.
 */
#include "ads/service/ServerAnswer.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "platform/core/Json.h"

namespace TovrinStudio {

namespace {

using nlohmann::json;

// Raised for a value of the wrong kind; carries the description for the log.
struct BadAnswer : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Keeps an absent key (null pointer) apart from a key holding JSON null (pointer to that value).
// The pointer refers into o and is valid only as long as o is unchanged.
const json* Find(const json& o, const char* key) {
    const auto it = o.find(key);
    return it == o.end() ? nullptr : &*it;
}

// An integer given as a JSON number or as numeric text.
std::int64_t IntegerOf(const json& v, const std::string& what) {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // A whole float is accepted below 9e15, just under 2^53, where a double still holds each
        // integer exactly: 2.0 gives 2, while 2.5 is refused.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return static_cast<std::int64_t>(d);
    } else if (v.is_string()) {
        if (auto n = hr::ParseDecimal(v.get_ref<const std::string&>())) return *n;
    }
    throw BadAnswer(what + " is not an integer");
}

// A decimal number given as a JSON number or as text ("1.5"), read with '.' whatever the
// locale.
double DecimalOf(const json* v, const std::string& what) {
    std::optional<double> d;
    if (v && v->is_number()) {
        d = v->get<double>();
    } else if (v && v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        double parsed = 0;
        const char* end = s.data() + s.size();
        auto [ptr, ec] = std::from_chars(s.data(), end, parsed);
        // The whole text must be consumed: "1.5" is read, but "1.5.2" stops at the second dot and
        // is refused.
        if (!s.empty() && ec == std::errc() && ptr == end) d = parsed;
    }
    // The finite test matters for text as well, since from_chars accepts "inf" and "nan". A null
    // v, meaning an absent key, ends here too.
    if (!d || !std::isfinite(*d)) throw BadAnswer(what + " is missing or not a number");
    return *d;
}

// A member name ignoring case, or a member's decimal value; nothing for another text or
// number. A value that is neither (null, true/false, an array, an object) is refused.
template <class E>
std::optional<E> EnumOf(const json* v, const std::string& what) {
    if (!v) return std::nullopt;
    if (v->is_string()) return ParseEnum<E>(v->get_ref<const std::string&>());
    // Going through text makes 2 and "2" give the same member.
    if (v->is_number_integer()) return ParseEnum<E>(std::to_string(v->get<std::int64_t>()));
    if (v->is_number()) return std::nullopt;
    throw BadAnswer(what + " is not a name");
}

// The fallback covers an absent key and an unknown name alike; a value of the wrong kind still
// throws. at ends in a dot, so the message names a path such as "scenes[0].banner_ad".
template <class E>
E EnumOr(const json& o, const char* key, E fallback, const std::string& at) {
    return EnumOf<E>(Find(o, key), at + key).value_or(fallback);
}

// Absent key: empty sequence; each entry that is no member name: Admob.
template <class E>
std::vector<E> SequenceOf(const json& o, const char* key, const std::string& at) {
    std::vector<E> out;
    const json* v = Find(o, key);
    if (!v) return out;
    if (!v->is_array()) throw BadAnswer(at + key + " is not an array");
    // Unknown entries are replaced and not skipped, so the result has the length and order of the
    // array.
    out.reserve(v->size());
    for (size_t i = 0; i < v->size(); ++i)
        out.push_back(
            EnumOf<E>(&(*v)[i], at + key + "[" + std::to_string(i) + "]").value_or(E::Admob));
    return out;
}

// Builds a fresh Placement, so an absent key gets the default written here and not the value of an
// earlier configuration. The MREC network defaults to None, where the other formats fall back to
// Admob.
Placement SceneOf(const json& o, const std::string& at) {
    if (!o.is_object()) throw BadAnswer(at + " is not an object");
    const std::string in = at + ".";
    Placement p;
    p.name = EnumOr(o, "name", PlacementName::MainMenu, in);
    p.bannerAd = EnumOr(o, "banner_ad", BannerAdNetwork::Admob, in);
    p.bannerAdSize = EnumOr(o, "banner_ad_size", BannerAdSize::StandardBanner, in);
    p.bannerAdPosition = EnumOr(o, "banner_ad_position", AdPosition::Top, in);
    p.allowBannerCollabsible = false;
    p.interstitialAdSequence = SequenceOf<InterstitialAdNetwork>(o, "interstitial_sequence", in);
    p.failOverInterstitialAd = EnumOr(o, "failover_interstitial", InterstitialAdNetwork::Admob, in);
    p.rewardedVideoAdSequence = SequenceOf<RewardedVideoAdNetwork>(o, "rewarded_sequence", in);
    p.failOverRewardedAd = EnumOr(o, "failover_rewarded", RewardedVideoAdNetwork::Admob, in);
    p.mrecAd = EnumOr(o, "mrec_ad", MRECAdNetwork::None, in);
    p.mrecAdPosition = EnumOr(o, "mrec_ad_position", AdPosition::Bottom, in);
    return p;
}

// Ties a JSON key to the AdIds member it fills, which lets IdsOf assign ids without a branch per
// network.
struct IdField {
    const char* key;
    std::string AdIds::*field;
};

struct IdNetwork {
    const char* name;
    std::vector<IdField> fields;
};

// Built at the first call and shared afterwards. The rows differ in length: LevelPlay has no
// app-open unit, for example, and its "app_id" fills the app key.
const std::vector<IdNetwork>& IdTable() {
    static const std::vector<IdNetwork> table = {
        {"Admob",
         {{"app_id", &AdIds::admobAppId},
          {"ad_unit_banner", &AdIds::admobBannerId},
          {"ad_unit_interstitial", &AdIds::admobInterstitialId},
          {"ad_unit_rewarded", &AdIds::admobRewardedVideoId},
          {"ad_unit_mrec", &AdIds::admobMrecId},
          {"ad_unit_app_open", &AdIds::admobAppOpenId}}},
        {"LevelPlay",
         {{"app_id", &AdIds::levelPlayAppKey},
          {"ad_unit_banner", &AdIds::levelPlayBannerId},
          {"ad_unit_interstitial", &AdIds::levelPlayInterstitialId},
          {"ad_unit_rewarded", &AdIds::levelPlayRewardedVideoId},
          {"ad_unit_mrec", &AdIds::levelPlayMrecId}}},
        {"Applovin", {{"sdk_key", &AdIds::applovinSdkKey}}},
        {"Facebook",
         {{"app_id", &AdIds::facebookAppId},
          {"ad_unit_banner", &AdIds::facebookBannerId},
          {"ad_unit_interstitial", &AdIds::facebookInterstitialId},
          {"ad_unit_rewarded", &AdIds::facebookRewardedVideoId}}},
        {"Chartboost",
         {{"app_id", &AdIds::chartboostAppId}, {"app_signature", &AdIds::chartboostAppSignature}}},
    };
    return table;
}

// Every identifier of a present network is assigned; a missing one becomes absent.
AdIds IdsOf(const json& ids, AdIds out) {
    // out is a copy of the current ids, so a bad value throws before the configuration's ids
    // change. An answer with only "app_id" under "Admob" sets that id and empties the other five
    // Admob ids, while networks not named keep theirs.
    if (!ids.is_object()) throw BadAnswer("ids is not an object");
    for (const IdNetwork& network : IdTable()) {
        const json* n = Find(ids, network.name);
        if (!n) continue;
        const std::string at = std::string("ids.") + network.name;
        if (!n->is_object()) throw BadAnswer(at + " is not an object");
        for (const IdField& f : network.fields) {
            const json* v = Find(*n, f.key);
            if (!v || v->is_null())
                (out.*f.field).clear();
            else if (v->is_string())
                out.*f.field = v->get<std::string>();
            else
                throw BadAnswer(at + "." + f.key + " is not a text");
        }
    }
    return out;
}

// hide_ads decides for every version when serving_affected_version is 0 or less; a positive
// one limits the decision to the version it names and gives every other version the opposite.
bool StopShowingAds(std::int64_t hideAds, double version, bool match) {
    const bool hide = hideAds != 0;
    if (version <= 0) return hide;
    // With hide_ads 1 and version "1.2", app version 1.2 hides ads and 1.3 shows them; with
    // hide_ads 0 it is the reverse.
    return match ? hide : !hide;
}

void Apply(const json& answer, std::string_view appVersion, AdConfiguration& c) {
    if (!answer.is_object()) throw BadAnswer("the answer is not a JSON object");
    if (const json* h = Find(answer, "hide_ads")) {
        const std::int64_t hideAds = IntegerOf(*h, "hide_ads");
        const json* v = Find(answer, "serving_affected_version");
        // Once hide_ads is present this key is required: DecimalOf throws on a null v, which is
        // why v can be dereferenced below.
        const double version = DecimalOf(v, "serving_affected_version");
        // Compared as text and not by value, so "1.20" does not match app version "1.2".
        const bool match = v->is_string() && v->get_ref<const std::string&>() == appVersion;
        c.stopShowingAds = StopShowingAds(hideAds, version, match);
    }
    // An absent key keeps the current mechanism, while an unknown name sets Priority.
    if (const json* m = Find(answer, "ad_show_mechanism"))
        c.adShowMechanism =
            EnumOf<AdShowMechanism>(m, "ad_show_mechanism").value_or(AdShowMechanism::Priority);
    if (const json* a = Find(answer, "app_open_ad"))
        c.appOpenAd = EnumOf<AppOpenAdNetwork>(a, "app_open_ad").value_or(AppOpenAdNetwork::Admob);
    if (const json* s = Find(answer, "app_open_after_inter_status"))
        c.settings.showAppOpenAdAfterEveryInterstitial =
            IntegerOf(*s, "app_open_after_inter_status") != 0;
    if (const json* scenes = Find(answer, "scenes")) {
        if (!scenes->is_array()) throw BadAnswer("scenes is not an array");
        // Filled aside and moved in once all scenes have been read, so a bad scene leaves the old
        // placements whole. An empty array clears them.
        std::vector<Placement> placements;
        placements.reserve(scenes->size());
        for (size_t i = 0; i < scenes->size(); ++i)
            placements.push_back(SceneOf((*scenes)[i], "scenes[" + std::to_string(i) + "]"));
        c.placements = std::move(placements);
    }
    if (const json* ids = Find(answer, "ids")) c.adIds = IdsOf(*ids, c.adIds);
}

}  // namespace

std::string ApplyServerAnswer(std::string_view body, std::string_view appVersion,
                              AdConfiguration& config) {
    // The messages give the length of the body and not its content.
    const std::string size = std::to_string(body.size()) + " bytes";
    json answer;
    try {
        answer = hr::ParseJson(body);
    } catch (const hr::JsonTooDeep& e) {
        return "the answer is refused (" + size + "): " + e.what();
    } catch (const std::exception&) {
        return "the answer is not JSON (" + size + ")";
    }
    try {
        // Only BadAnswer is turned into a message; another exception passes on to the caller.
        Apply(answer, appVersion, config);
    } catch (const BadAnswer& e) {
        return e.what();
    }
    return "";
}

}  // namespace TovrinStudio
