#pragma once
// The enumerations of the ad-placement service. Their member names are also the texts that the
// ad-configuration server sends and that the upload writes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ads/PlacementName.h"
#include "platform/core/EnumNames.h"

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

using hr::EnumName;
using hr::EnumNames;
using hr::ParseEnum;

}  // namespace TovrinStudio

// The member names of the service's enumerations, also its texts on the server and in the
// upload; `type` names the enumeration in error lines.
namespace hr {
template <>
struct EnumNames<TovrinStudio::Platform> {
    static constexpr std::array<std::string_view, 2> names{"Google", "Apple"};
    static constexpr std::string_view type = "Platform";
};
template <>
struct EnumNames<TovrinStudio::AdShowMechanism> {
    static constexpr std::array<std::string_view, 2> names{"Priority", "RoundRobin"};
    static constexpr std::string_view type = "AdShowMechanism";
};
template <>
struct EnumNames<TovrinStudio::BannerAdNetwork> {
    static constexpr std::array<std::string_view, 5> names{"None", "Admob", "LevelPlay", "Applovin",
                                                           "Facebook"};
    static constexpr std::string_view type = "BannerAdNetwork";
};
template <>
struct EnumNames<TovrinStudio::BannerAdSize> {
    static constexpr std::array<std::string_view, 3> names{"StandardBanner", "AdaptiveBanner",
                                                           "LargeBanner"};
    static constexpr std::string_view type = "BannerAdSize";
};
template <>
struct EnumNames<TovrinStudio::AdPosition> {
    static constexpr std::array<std::string_view, 6> names{"Top",    "TopLeft",    "TopRight",
                                                           "Bottom", "BottomLeft", "BottomRight"};
    static constexpr std::string_view type = "AdPosition";
};
template <>
struct EnumNames<TovrinStudio::InterstitialAdNetwork> {
    static constexpr std::array<std::string_view, 6> names{"None",       "Admob",    "LevelPlay",
                                                           "Chartboost", "Applovin", "Facebook"};
    static constexpr std::string_view type = "InterstitialAdNetwork";
};
template <>
struct EnumNames<TovrinStudio::RewardedVideoAdNetwork> {
    // The same networks as the interstitial's.
    static constexpr auto names = EnumNames<TovrinStudio::InterstitialAdNetwork>::names;
    static constexpr std::string_view type = "RewardedVideoAdNetwork";
};
template <>
struct EnumNames<TovrinStudio::AppOpenAdNetwork> {
    static constexpr std::array<std::string_view, 2> names{"None", "Admob"};
    static constexpr std::string_view type = "AppOpenAdNetwork";
};
template <>
struct EnumNames<TovrinStudio::MRECAdNetwork> {
    static constexpr std::array<std::string_view, 3> names{"None", "Admob", "LevelPlay"};
    static constexpr std::string_view type = "MRECAdNetwork";
};
}  // namespace hr
