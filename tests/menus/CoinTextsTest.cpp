// Every coin text of a menu screen shows the balance after a change made anywhere: the store
// panel's video pays through the ad service, not through the screen.
#include <gtest/gtest.h>

#include "menus/MenuScreenFixture.h"
#include "scenes/LevelSelectionScene.h"
#include "scenes/PlayerSelectionScene.h"

namespace {

class CoinTexts : public hrtest::MenuScreenFixture {
  protected:
    // The texts of every "CoinsText" object of the active scene, hidden panels included.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const auto& root : t->rt().ActiveScene().roots()) {
            std::vector<hr::Text*> texts;
            root->GetComponentsInChildren<hr::Text>(texts, true);
            for (const hr::Text* text : texts)
                if (text->gameObject().name() == "CoinsText") out.push_back(text->text);
        }
        return out;
    }
};

TEST_F(CoinTexts, FollowTheStoresVideoOnEveryScreen) {
    struct Screen {
        const char* scene;
        void (*builder)(hr::Scene&);
        size_t texts;
    };
    for (const Screen& s : {Screen{"LevelSelection", BuildLevelSelectionScene, 3},
                            Screen{"PlayerSelection", BuildPlayerSelectionScene, 2}}) {
        Open(s.scene, s.builder, nlohmann::json::object(), [](GameData& d) { d.coins = 5; });
        WaitForVideos();
        t->Click("StoreBtn");
        t->Click("StoreVideoBtn");
        EndVideo(true);
        EXPECT_EQ(Data().coins, 205) << s.scene;
        EXPECT_EQ(Shown(), std::vector<std::string>(s.texts, "205")) << s.scene;
        Data().coins = 7;  // any change, even one made straight on the saved game
        t->RunFrames(1);
        EXPECT_EQ(Shown(), std::vector<std::string>(s.texts, "7")) << s.scene;
    }
}

}  // namespace
