/*
 * Checks the single banner of ExtraBannerAd, which stands beside the placement banners and has its
 * own unit and position in the settings. Each test first builds a runtime with the settings it
 * needs, then reaches the shared instance, calls it, and reads the sandbox SDK's views and the
 * log. ExtraBannerAd also depends on TovrinAds: its test mode decides which unit is loaded, and
 * its stop switch keeps the banner away.
 */
#include "ads/service/ExtraBannerAd.h"

#include <gtest/gtest.h>

#include "ads/service/TovrinAds.h"
#include "platform/sdk/sandbox/SandboxMobileAds.h"
#include "support/TestRuntime.h"

namespace TovrinStudio {
namespace {

namespace ma = hr::mobileads;
using nlohmann::json;

std::vector<ma::SandboxBannerState> Banners() {
    return ma::SandboxMobileAds::Current()->Banners();
}

TEST(ExtraBannerAd, ShowsOneBannerAndReShowsItWithoutReloading) {
    // useTestAds has to be off here, or the test unit would take the place of "extra-unit", as the
    // next test shows.
    hrtest::TestRuntime t(
        json{{"TovrinAds", {{"useTestAds", false}}},
             {"ExtraBannerAd", {{"bannerId", "extra-unit"}, {"adPosition", "TopLeft"}}}});
    ExtraBannerAd& extra = ExtraBannerAd::Instance();
    extra.ShowBanner();
    EXPECT_TRUE(t.log().Contains("Showing Banner ad..."));
    auto banners = Banners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].adUnitId, "extra-unit");
    EXPECT_EQ(banners[0].position, ma::AdPosition::TopLeft);
    EXPECT_EQ(banners[0].size, ma::AdSize::Banner());

    extra.HideBanner();
    EXPECT_TRUE(t.log().Contains("Hiding Banner ad..."));
    EXPECT_FALSE(Banners()[0].visible);
    extra.ShowBanner();
    banners = Banners();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_TRUE(banners[0].visible);
    // Hiding keeps the loaded view, so showing it again costs no request.
    EXPECT_EQ(banners[0].loadRequests, 1);

    extra.LoadAndShowBanner();  // replaces the view
    banners = Banners();
    ASSERT_EQ(banners.size(), 1u);
    // The count belongs to the new view; a reload of the old one would give 2.
    EXPECT_EQ(banners[0].loadRequests, 1);
    // Three calls have shown the banner by now, but only two of them log this message.
    EXPECT_EQ(t.log().Count("Showing Banner ad..."), 2);

    extra.DestroyBanner();
    EXPECT_TRUE(t.log().Contains("Destroying Banner ad..."));
    EXPECT_TRUE(Banners().empty());
    // Nothing is left to destroy, so the message isn't logged a second time.
    extra.DestroyBanner();
    EXPECT_EQ(t.log().Count("Destroying Banner ad..."), 1);
}

TEST(ExtraBannerAd, TestAdsUseTheTestBannerUnit) {
    hrtest::TestRuntime t(json{{"ExtraBannerAd", {{"bannerId", "extra-unit"}}}});
    ExtraBannerAd::Instance().ShowBanner();
    ASSERT_EQ(Banners().size(), 1u);
    EXPECT_EQ(Banners()[0].adUnitId, "mobileads-test/banner");
    EXPECT_EQ(Banners()[0].position, ma::AdPosition::Bottom);
}

TEST(ExtraBannerAd, NothingWhileAdsAreSwitchedOff) {
    hrtest::TestRuntime t;
    // Set on the live object after start-up, so the switch has to be read at the time of the show.
    TovrinAds::Instance().stopShowingAds = true;
    ExtraBannerAd::Instance().ShowBanner();
    EXPECT_TRUE(Banners().empty());
    EXPECT_FALSE(t.log().Contains("Showing Banner ad..."));
}

TEST(ExtraBannerAd, BadPositionSettingIsNamed) {
    hrtest::TestRuntime t(json{{"ExtraBannerAd", {{"adPosition", "Middle"}}}});
    // An unknown name leaves the default of Bottom in place, and the log names both the setting
    // and the value.
    EXPECT_EQ(ExtraBannerAd::Instance().adPosition, ma::AdPosition::Bottom);
    EXPECT_TRUE(t.log().Contains("Setting ExtraBannerAd.adPosition \"Middle\" is no position"));
}

}  // namespace
}  // namespace TovrinStudio
