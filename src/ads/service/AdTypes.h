#pragma once
// The enumerations of the ad-placement service. Their member names are also the texts that the
// ad-configuration server sends and that the upload writes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ads/PlacementName.h"

namespace TovrinStudio {

enum class Platform : std::int32_t { Google = 0, Apple = 1 };
enum class AdShowMechanism : std::int32_t { Priority = 0, RoundRobin = 1 };
enum class BannerAdNetwork : std::int32_t { None = 0, Admob, LevelPlay, Applovin, Facebook };
enum class BannerAdSize : std::int32_t { StandardBanner = 0, AdaptiveBanner, LargeBanner };
/// The service's own order of positions; adapters map it to their network's positions.
enum class AdPosition : std::int32_t {
    Top = 0,
    TopLeft,
    TopRight,
    Bottom,
    BottomLeft,
    BottomRight
};
enum class InterstitialAdNetwork : std::int32_t {
    None = 0,
    Admob,
    LevelPlay,
    Chartboost,
    Applovin,
    Facebook
};
enum class RewardedVideoAdNetwork : std::int32_t {
    None = 0,
    Admob,
    LevelPlay,
    Chartboost,
    Applovin,
    Facebook
};
enum class AppOpenAdNetwork : std::int32_t { None = 0, Admob };
enum class MRECAdNetwork : std::int32_t { None = 0, Admob, LevelPlay };

/// Member names of each enumeration, indexed by value.
template <class E>
struct EnumNames;
template <>
struct EnumNames<Platform> {
    static constexpr std::array<std::string_view, 2> names{"Google", "Apple"};
    static constexpr std::string_view type = "Platform";
};
template <>
struct EnumNames<AdShowMechanism> {
    static constexpr std::array<std::string_view, 2> names{"Priority", "RoundRobin"};
    static constexpr std::string_view type = "AdShowMechanism";
};
template <>
struct EnumNames<PlacementName> {
    static constexpr std::array<std::string_view, 9> names{
        "Splash",  "MainMenu",    "LevelSelection", "PlayerSelection", "Gameplay",
        "Loading", "ExtraScene1", "ExtraScene2",    "ExtraScene3"};
    static constexpr std::string_view type = "PlacementName";
};
template <>
struct EnumNames<BannerAdNetwork> {
    static constexpr std::array<std::string_view, 5> names{"None", "Admob", "LevelPlay", "Applovin",
                                                           "Facebook"};
    static constexpr std::string_view type = "BannerAdNetwork";
};
template <>
struct EnumNames<BannerAdSize> {
    static constexpr std::array<std::string_view, 3> names{"StandardBanner", "AdaptiveBanner",
                                                           "LargeBanner"};
    static constexpr std::string_view type = "BannerAdSize";
};
template <>
struct EnumNames<AdPosition> {
    static constexpr std::array<std::string_view, 6> names{"Top",    "TopLeft",    "TopRight",
                                                           "Bottom", "BottomLeft", "BottomRight"};
    static constexpr std::string_view type = "AdPosition";
};
template <>
struct EnumNames<InterstitialAdNetwork> {
    static constexpr std::array<std::string_view, 6> names{"None",       "Admob",    "LevelPlay",
                                                           "Chartboost", "Applovin", "Facebook"};
    static constexpr std::string_view type = "InterstitialAdNetwork";
};
template <>
struct EnumNames<RewardedVideoAdNetwork> {
    static constexpr std::array<std::string_view, 6> names{"None",       "Admob",    "LevelPlay",
                                                           "Chartboost", "Applovin", "Facebook"};
    static constexpr std::string_view type = "RewardedVideoAdNetwork";
};
template <>
struct EnumNames<AppOpenAdNetwork> {
    static constexpr std::array<std::string_view, 2> names{"None", "Admob"};
    static constexpr std::string_view type = "AppOpenAdNetwork";
};
template <>
struct EnumNames<MRECAdNetwork> {
    static constexpr std::array<std::string_view, 3> names{"None", "Admob", "LevelPlay"};
    static constexpr std::string_view type = "MRECAdNetwork";
};

/// The member name ("RoundRobin"); a value outside the enumeration is written as its number.
template <class E>
std::string EnumName(E value) {
    const auto i = static_cast<std::int64_t>(value);
    const auto& names = EnumNames<E>::names;
    if (i >= 0 && i < static_cast<std::int64_t>(names.size()))
        return std::string(names[static_cast<size_t>(i)]);
    return std::to_string(i);
}

namespace detail {
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
/// A whole decimal integer ("-12"), nothing else around it.
std::optional<std::int64_t> ParseDecimal(std::string_view text);
}  // namespace detail

/// Parses a member name ignoring letter case, or the decimal value of a member; nothing for
/// any other text.
template <class E>
std::optional<E> ParseEnum(std::string_view text) {
    const auto& names = EnumNames<E>::names;
    for (size_t i = 0; i < names.size(); ++i)
        if (detail::EqualsIgnoreCase(text, names[i])) return static_cast<E>(i);
    if (auto n = detail::ParseDecimal(text); n && *n >= 0 && *n < std::int64_t(names.size()))
        return static_cast<E>(*n);
    return std::nullopt;
}

}  // namespace TovrinStudio
