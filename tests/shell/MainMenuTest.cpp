// The main menu as built by the game: fade-in, coins, buttons, loading screen, back key, music.
#include "shell/MainMenu.h"

#include <gtest/gtest.h>

#include "analytics/CloudServicesManager.h"
#include "data/GameDataManager.h"
#include "platform/audio/Audio.h"
#include "platform/device/Device.h"
#include "platform/sdk/sandbox/SandboxAdScreen.h"
#include "platform/sdk/sandbox/SandboxMobileAds.h"
#include "platform/tween/Tween.h"
#include "shell/EnableDisableEventHandler.h"
#include "shell/MusicManager.h"
#include "shell/ScreenFader.h"
#include "support/TestRuntime.h"

namespace {

// Each test owns a fresh runtime and opens the menu itself, because the settings differ from test
// to test. Objects are looked up by path on each call, and Get dereferences the component without
// a check, so a path must lead to an object that carries T.
struct MainMenuFixture : ::testing::Test {
    hrtest::TestRuntime t;

    // The game straight on the main menu (the start-up scene's survivors included).
    void Open(const nlohmann::json& settings = nlohmann::json::object()) {
        t.BootGame(settings);
        // Set after the boot and before the menu loads, so the menu starts with a reachable
        // network whatever the state of the machine that runs the test.
        hr::Device::Get().SetReachabilityOverride(
            hr::NetworkReachability::ReachableViaLocalAreaNetwork);
        t.rt().LoadScene("MainMenu");
        t.RunFrames(1);
        // A failed ASSERT leaves only Open; the calling test still goes on to its next statement.
        ASSERT_EQ(t.rt().ActiveScene().name(), "MainMenu");
    }
    hr::GameObject& Object(const std::string& path) { return t.Object(path); }
    template <class T>
    T& Get(const std::string& path) {
        return *Object(path).GetComponent<T>();
    }
    MainMenu& menu() { return Get<MainMenu>("MainMenuCanvas"); }
    // Counts by size, since banners of another size may exist at the same time; each comparison
    // adds 0 or 1.
    static int MrecViews() {
        int n = 0;
        for (const auto& view : hr::mobileads::SandboxMobileAds::Current()->Banners())
            n += view.size == hr::mobileads::AdSize::MediumRectangle();
        return n;
    }
};

TEST_F(MainMenuFixture, FadesInFromCoveredAndShowsTheCoinsOnBothTexts) {
    Open();
    ASSERT_TRUE(ScreenFader::Instance);
    hr::Image& fader = *ScreenFader::Instance->image();
    EXPECT_TRUE(fader.enabled());
    // Open has already run one frame of the menu, so the alpha is checked to be near 1 rather than
    // exactly 1.
    EXPECT_GT(fader.color.a, 0.9f);
    // The coins change after the menu is on screen, so both texts have to follow the data; a value
    // read once at the start would not pass.
    GameDataManager::Instance().gameData.coins = 1250;
    t.RunSeconds(1.05);
    EXPECT_FALSE(fader.enabled());
    EXPECT_EQ(Get<hr::Text>("MainMenuCanvas/CoinsPanel/CoinsText").text, "1250");
    EXPECT_EQ(Get<hr::Text>("MainMenuCanvas/StorePanel/CoinsText").text, "1250");
}

TEST_F(MainMenuFixture, PlayRunsTheLoadingScreenAndGivesTheScreenBackWhenTheSceneIsMissing) {
    // No scene is called Nowhere, so the load fails and the menu stays to be inspected. A scene
    // that exists would take away the objects behind `bar` and `text`.
    Open({{"MainMenu", {{"nextSceneName", "Nowhere"}}}});
    t.RunSeconds(0.5);
    const double pressed = hr::Time::RealTime();
    t.Click("MainMenuCanvas/PlayBtn");
    EXPECT_TRUE(Object("MainMenuCanvas/LoadingScreen").activeSelf());
    EXPECT_EQ(MrecViews(), 1);
    auto& bar = Get<hr::Image>("MainMenuCanvas/LoadingScreen/LoadingBar/LoadingBarFg");
    auto& text = Get<hr::Text>("MainMenuCanvas/LoadingScreen/LoadingText");
    t.RunSeconds(1.5);
    // The bar fills evenly over 3 s, so 1.5 s after the press it stands at 1.5 / 3 = 0.5. The text
    // is compared with the bar's own value, which ties the two together whatever the rounding.
    EXPECT_NEAR(bar.fillAmount, 0.5, 0.01);
    EXPECT_EQ(text.text, MenuLoadingScreen::PercentText(bar.fillAmount));
    // No remote table yet: the notice's 1.5 s follow the first second.
    t.RunSeconds(1.1);
    // 2.6 s have run since the press, and the load was due at 1 + 1.5 = 2.5 s, so it has just been
    // tried and has failed.
    EXPECT_NEAR(t.LogTime("Loading scene 'Nowhere'") - pressed, 2.5, 0.02);
    EXPECT_TRUE(t.log().Contains("Scene 'Nowhere' couldn't be loaded"));
    EXPECT_FALSE(Object("MainMenuCanvas/LoadingScreen").activeSelf());
    EXPECT_EQ(t.rt().ActiveScene().name(), "MainMenu");
    EXPECT_EQ(MrecViews(), 0) << "the loading screen's MREC went with it";
}

TEST_F(MainMenuFixture, RemoteSwitchDecidesBetweenTheNoticeAndAStraightLoad) {
    // In these rows a fetched "false" or "0" skips the notice and loads after 1 s. A missing key,
    // a word that is no switch value ("maybe") and a table that never arrives all fall back to the
    // notice, which moves the load to 2.5 s.
    struct Case {
        const char* remote;  // the fetched value of main_menu_inter_enabled, or null: no key
        double loadAfter;
        bool notice;
        bool fetched = true;  // false: the remote table never arrives
    } cases[] = {{"false", 1.0, false}, {"0", 1.0, false},    {"true", 2.5, true},
                 {nullptr, 2.5, true},  {"maybe", 2.5, true}, {"false", 2.5, true, false}};
    for (const Case& c : cases) {
        nlohmann::json remote = nlohmann::json::object();
        if (c.remote) remote["main_menu_inter_enabled"] = c.remote;
        Open({{"sandbox",
               {{"cloud",
                 {{"remoteConfig", remote},
                  {"fetchSeconds", 0.2},
                  {"dependencies", c.fetched ? "available" : "UnavailableMissing"}}}}}});
        t.RunSeconds(0.5);  // the remote table has been fetched, if it comes at all
        EXPECT_EQ(CloudServicesManager::remoteConfigData().has_value(), c.fetched);
        // The search for "Loading scene" would also match the line of an earlier load, so the log
        // is emptied just before the press.
        t.log().Clear();
        const double pressed = hr::Time::RealTime();
        t.Click("MainMenuCanvas/PlayBtn");
        auto& bar = Get<hr::Image>("MainMenuCanvas/LoadingScreen/LoadingBar/LoadingBarFg");
        auto loading = [&] { return t.log().Contains("Loading scene"); };
        // Stops at the load or 1.1 s after the press, whichever comes first. Without the notice
        // the load comes at 1.0 s and the panel must be hidden; with it, 1.1 s falls just after
        // the notice opened, while the load is still 1.4 s away.
        t.RunUntil([&] { return loading() || hr::Time::RealTime() - pressed > 1.1; }, 2);
        EXPECT_EQ(Object("AdLoadingPanel").activeInHierarchy(), c.notice) << c.remote;
        ASSERT_TRUE(t.RunUntil(loading, 2));
        EXPECT_NEAR(hr::Time::RealTime() - pressed, c.loadAfter, 0.02)
            << (c.remote ? c.remote : "no key");
        // The bar keeps moving under the notice: a load at 1.0 s finds it at 0.33, one at 2.5 s at
        // 0.83.
        EXPECT_NEAR(bar.fillAmount, c.loadAfter / 3, 0.01);
        t.RunFrames(2);
        // The interstitial comes with the notice, so a straight load must leave the screen
        // uncovered.
        EXPECT_EQ(hr::SandboxAdScreen::Get().Covering() == hr::SandboxAdKind::Interstitial,
                  c.notice);
    }
}

TEST_F(MainMenuFixture, PlayLoadsTheNextSceneOnceItExists) {
    Open({{"MainMenu", {{"nextSceneName", "Splash"}}}});
    t.Click("MainMenuCanvas/PlayBtn");
    EXPECT_TRUE(t.RunUntil(
        [&] {
            // The predicate is polled, so closing here catches the interstitial whenever it opens.
            // The limit of 3.1 s leaves some room after the 2.5 s that the way through the notice
            // takes.
            hr::SandboxAdScreen::Get().Close();  // the interstitial after the notice
            return t.rt().ActiveScene().name() == "Splash";
        },
        3.1));
}

TEST_F(MainMenuFixture, RateAndMoreAppsOpenTheirAddresses) {
    Open({{"MainMenu",
           {{"storeHost", "https://store.example"}, {"moreAppsUrl", "https://example.com/apps"}}},
          {"app", {{"identifier", "com.example.truck&x=1"}}}});
    t.Click("MainMenuCanvas/RateUsBtn");
    t.Click("MainMenuCanvas/MoreAppsBtn");
    const auto& urls = hr::Device::Get().OpenedUrls();
    ASSERT_EQ(urls.size(), 2u);
    // The & and = of the identifier arrive as %26 and %3D, so they stay part of the id value
    // instead of starting a second query parameter.
    EXPECT_EQ(urls[0], "https://store.example/store/apps/details?id=com.example.truck%26x%3D1");
    EXPECT_EQ(urls[1], "https://example.com/apps");
}

// The loading screen covers the whole menu from the moment Play is pressed, the buttons the
// menu's panels added after it included.
TEST_F(MainMenuFixture, TheLoadingScreenTakesEveryPressOfTheMenu) {
    Open();
    t.Click("MainMenuCanvas/PlayBtn");
    // Long enough for several frames to run, yet well short of the first second, before which no
    // load is tried.
    t.RunSeconds(0.25);
    ASSERT_TRUE(Object("MainMenuCanvas/LoadingScreen").activeInHierarchy());
    for (const char* below : {"MainMenuCanvas/DailyRewardBtn", "MainMenuCanvas/StoreBtn",
                              "MainMenuCanvas/SettingsBtn", "MainMenuCanvas/PlayBtn",
                              "MainMenuCanvas/RateUsBtn", "MainMenuCanvas/MusicPlayer/NextSongBtn"})
        EXPECT_FALSE(Get<hr::Button>(below).Press()) << below;
    // A refused press must also have had no effect, so the panels behind two of the buttons are
    // checked to be still closed.
    EXPECT_FALSE(Object("MainMenuCanvas/DailyRewardPanel").activeSelf());
    EXPECT_FALSE(Object("MainMenuCanvas/StorePanel").activeSelf());
}

TEST_F(MainMenuFixture, HeldBackKeyOpensTheExitDialogOnceAndAgainAfterItWasClosed) {
    Open();
    hr::GameObject& dialog = Object("MainMenuCanvas/ExitDialog");
    // Counts activations, which tells a dialog that was opened again and again from one that
    // simply stayed open.
    auto& counter = dialog.AddComponent<EnableDisableEventHandler>();
    int opened = 0;
    counter.onEnable.AddListener([&] { ++opened; });
    auto holdBack = [&](int frames) {
        // A held key is imitated by one press before each frame.
        for (int i = 0; i < frames; ++i) {
            hr::Device::Get().PressBackKey();
            t.RunFrames(1);
        }
    };
    auto& notices = Object("AdLoadingPanel").AddComponent<EnableDisableEventHandler>();
    int noticesShown = 0;
    notices.onEnable.AddListener([&] { ++noticesShown; });
    holdBack(5);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(noticesShown, 1);
    // At 60 frames a second, 105 frames are 1.75 s. The notice's 1.5 s are over by then and its
    // interstitial is up, so that has to be closed before the No button can be clicked.
    holdBack(100);  // the notice covers the question until it ends
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(noticesShown, 1);
    hr::SandboxAdScreen::Get().Close();  // its interstitial
    t.Click("MainMenuCanvas/ExitDialog/ExitNoBtn");
    EXPECT_FALSE(dialog.activeSelf());
    holdBack(1);  // still held: open again on the next frame
    EXPECT_EQ(opened, 2);
    // The reopened dialog brings a notice of its own. 1.6 s outlast its 1.5 s, and the
    // interstitial that follows must go before Yes can be clicked.
    t.RunSeconds(1.6);
    hr::SandboxAdScreen::Get().Close();
    t.Click("MainMenuCanvas/ExitDialog/ExitYesBtn");
    EXPECT_TRUE(t.rt().QuitRequested());
}

TEST_F(MainMenuFixture, SongsWrapBothWaysAndAnEmptyEntryShowsNone) {
    Open({{"MusicManager", {{"songs", {"Open Road", "", "Night Haul"}}}}});
    t.RunFrames(1);
    auto& title = Get<hr::Text>("MainMenuCanvas/MusicPlayer/SongTitle");
    auto& source = Get<hr::AudioSource>("MainMenuCanvas/MusicPlayer");
    EXPECT_EQ(title.text, "Open Road");
    EXPECT_TRUE(source.isPlaying());
    // Going back from index 0 wraps to 2, the last of the three songs. The next two clicks go on
    // to 0 and then to 1, the empty entry, where the playback has to stop as well.
    t.Click("MainMenuCanvas/MusicPlayer/PrevSongBtn");
    EXPECT_EQ(Get<MusicManager>("MainMenuCanvas/MusicPlayer").CurrentSongIndex(), 2);
    EXPECT_EQ(title.text, "Night Haul");
    EXPECT_EQ(source.clip->name, "Night Haul");
    t.Click("MainMenuCanvas/MusicPlayer/NextSongBtn");
    EXPECT_EQ(title.text, "Open Road");
    t.Click("MainMenuCanvas/MusicPlayer/NextSongBtn");
    EXPECT_EQ(title.text, "NONE");
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(MainMenuFixture, UnknownSongIsLoggedAndPlaysAsAnEmptyEntry) {
    Open({{"MusicManager", {{"songs", {"Lost Tape"}}}}});
    t.RunFrames(1);
    EXPECT_TRUE(t.log().Contains("Audio clip 'Lost Tape' is not in the content catalogue"));
    EXPECT_EQ(Get<hr::Text>("MainMenuCanvas/MusicPlayer/SongTitle").text, "NONE");
}

TEST(MenuLoadingScreen, PercentTextIsTheTruncatedWholePercent) {
    hrtest::TestRuntime t;  // the text comes from its catalogue
    // Fills outside 0 to 1 are clamped. 0.29f lies slightly below 0.29, so multiplying it by 100
    // in double and truncating would give 28; the row demands 29, as 0.9f demands 90.
    struct Case {
        float fill;
        const char* want;
    } cases[] = {{0, "0%"},     {0.456f, "45%"}, {0.29f, "29%"}, {0.999f, "99%"},  {1, "100%"},
                 {0.9f, "90%"}, {-0.2f, "0%"},   {1.5f, "100%"}, {1.0f / 3, "33%"}};
    for (const Case& c : cases)
        EXPECT_EQ(MenuLoadingScreen::PercentText(c.fill), c.want) << c.fill;
}

TEST(MenuLoadingScreen, BarStopsAtItsTargetAndTheTextNeverPassesIt) {
    hrtest::TestRuntime t;
    t.rt().RegisterScene("Menu", [](hr::Scene&) {});
    t.rt().LoadScene("Menu");
    t.RunFrames(1);
    hr::GameObject& screen = t.rt().CreateObject("Screen");
    auto& owner = screen.AddComponent<EnableDisableEventHandler>();
    MenuLoadingScreen loader{{0.9f, 6, "level_selection_inter_enabled", 2}};
    loader.loadingScreen = &screen.CreateChild("LoadingScreen");
    loader.loadingBarFg = &screen.CreateChild("Bar").AddComponent<hr::Image>();
    // The bar has to start empty, because the text is read from the first frame on and its highest
    // value is what counts.
    loader.loadingBarFg->fillAmount = 0;
    auto& text = screen.CreateChild("Text").AddComponent<hr::Text>();
    loader.loadingPercentageText = &text;
    loader.LoadScene(owner, "Nowhere");
    int highest = 0;
    for (int i = 0; i < 60 * 8; ++i) {
        hr::SandboxAdScreen::Get().Close();  // the interstitial after the notice
        t.RunFrames(1);
        // std::stoi reads the leading digits and stops at the percent sign, so "45%" gives 45. It
        // throws on a text without digits, so the loader must have written a percentage by the
        // first frame.
        highest = std::max(highest, std::stoi(text.text));
    }
    EXPECT_EQ(highest, 90);
    // One frame (1/60 s) ran before LoadScene was called, and the load is tried 3 s after that
    // call.
    EXPECT_NEAR(t.LogTime("Loading scene 'Nowhere'"), 1.0 / 60 + 3, 0.03);
}

}  // namespace
