#pragma once
// A level scene without physics: the real screens and controller over a list of small levels
// (an empty root, a spawn point), and a truck template that makes a plain "Truck" object with
// an engine sound. Enough for the set-up, objective, countdown, pause and outcome flows.
#include <optional>
#include <string>
#include <vector>

#include "gameplay/AttachTrailor.h"
#include "gameplay/GameplayController.h"
#include "gameplay/GameplayWorld.h"
#include "menus/MenuScreenFixture.h"
#include "scenes/GameplayScreens.h"

namespace hrtest {

/// A place and heading in a fixture level.
struct FixturePose {
    hr::Vec3 at{};
    float heading = 0;
};

struct FixtureLevel {
    bool timed = false;
    float minutes = 0;
    int coins = 30;
    float par = 0;  ///< seconds; 0 for none
    std::string objective = "Haul the <b>crate</b>";
    hr::Vec3 spawn{};
    float heading = 0;
    std::optional<FixturePose> finish = std::nullopt;   ///< the bay "FinishZone"
    std::optional<FixturePose> trailer = std::nullopt;  ///< a "Trailer" body, coupling zone
};

class ControllerFixture : public MenuScreenFixture {
  protected:
    GameplayController* controller = nullptr;

    /// Opens the scene with these first-mode levels (the second mode has two untimed ones),
    /// after `before` changed the saved game.
    void OpenLevels(std::vector<FixtureLevel> levels,
                    const std::function<void(GameData&)>& before = {},
                    const nlohmann::json& overlay = nlohmann::json::object()) {
        Open(
            "Gameplay",
            [levels](hr::Scene& s) {
                hr::GameObject& root = s.CreateObject("GameplayController");
                GameplayController& c = root.AddComponent<GameplayController>();
                c.nextSceneName = "Gameplay";
                c.modes.resize(2);
                c.modes[0].environment = &s.CreateObject("City");
                c.modes[0].entry.fog = {0.1f, 0.2f, 0.3f, 1};
                c.modes[1].environment = &s.CreateObject("Offroad");
                c.modes[1].entry.fog = {0.6f, 0.5f, 0.4f, 1};
                c.modes[1].entry.minimapMinimumHeight = 12;
                c.modes[1].entry.minimapMaximumHeight = 90;
                BuildGameplayScreens(s, c);
                auto add = [&s](std::vector<LevelInfo>& list, const FixtureLevel& l, int n) {
                    hr::GameObject& level = s.CreateObject("Level" + std::to_string(n));
                    level.SetActive(false);
                    hr::GameObject& spawn = level.CreateChild("SpawnPoint");
                    spawn.transform.SetLocalPositionAndRotation(
                        l.spawn, GameplayWorld::FromHeading(l.heading));
                    LevelInfo info;
                    auto place = [&level](const char* name, const FixturePose& p) -> auto& {
                        hr::GameObject& o = level.CreateChild(name);
                        o.transform.SetLocalPositionAndRotation(
                            p.at, GameplayWorld::FromHeading(p.heading));
                        return o;
                    };
                    if (l.finish) info.finishZone = &place("FinishZone", *l.finish);
                    if (l.trailer) {
                        hr::GameObject& trailer = place("Trailer", *l.trailer);
                        hr::Rigidbody& body = trailer.AddComponent<hr::Rigidbody>();
                        body.SetKinematic(true);
                        AttachTrailor& coupling =
                            trailer.CreateChild("CouplingZone").AddComponent<AttachTrailor>();
                        coupling.trailorRB = &body;
                        info.trailer = &coupling;
                    }
                    info.levelObject = &level;
                    info.spawnPosition = &spawn;
                    info.isTimeBased = l.timed;
                    info.timeInMinutes = l.minutes;
                    info.coinsReward = l.coins;
                    info.parSeconds = l.par;
                    info.levelObjText = l.objective;
                    list.push_back(info);
                };
                for (size_t i = 0; i < levels.size(); ++i)
                    add(c.modes[0].levels, levels[i], static_cast<int>(i) + 1);
                for (int i = 0; i < 2; ++i)
                    add(c.modes[1].levels, levels.empty() ? FixtureLevel{} : levels.front(),
                        101 + i);
                c.playersPrefabs.push_back(
                    {"Rover", [](hr::Vec3 p, hr::Quat q) -> hr::GameObject& {
                         hr::GameObject& t = hr::Runtime::Get().CreateObject("Truck");
                         t.SetTag("Player");
                         t.transform.SetPositionAndRotation(p, q);
                         t.CreateChild("Engine").AddComponent<hr::AudioSource>().loop = true;
                         return t;
                     }});
            },
            overlay, before);
        controller = GameplayController::Instance.Get();
        ASSERT_NE(controller, nullptr);
    }
    /// Levels of the first mode, all alike.
    static std::vector<FixtureLevel> Levels(int count, FixtureLevel each = {}) {
        return std::vector<FixtureLevel>(static_cast<size_t>(count), each);
    }
    /// Runs until the state changes away from Playing, then `seconds` more.
    void RunToOutcome(double maxSeconds = 200) {
        ASSERT_TRUE(t->RunUntil(
            [this] { return controller->currentGameState() != GameState::Playing; }, maxSeconds));
    }
    /// Runs `seconds`, closing each interstitial as it comes up (the pause and outcome
    /// screens bring one), as a player would.
    void Play(double seconds) {
        const double end = t->rt().clock().realTime + seconds;
        while (t->rt().clock().realTime < end) {
            if (hr::SandboxAdScreen::Get().Covering() == hr::SandboxAdKind::Interstitial)
                hr::SandboxAdScreen::Get().Close();
            t->RunFrames(1);
        }
    }
    /// Loads the level scene again (the ad services and their loaded videos stay).
    void Reload() {
        t->rt().LoadScene("Gameplay");
        t->RunFrames(2);
        controller = GameplayController::Instance.Get();
    }
    hr::GameObject* Truck() { return t->rt().FindObject("Truck"); }
};

}  // namespace hrtest
