#pragma once
// The controller of the level scene: the component the scene builders set, which plays one
// level through the parts beside it. When the scene starts, LevelChoice takes the chosen mode,
// level and truck from the saved game, keeps that level's objects and removes every other
// level's, and a new truck is placed at the level's spawn point; then the level runs on its
// rules (LevelSession: the state, the countdown, the outcomes), its rewards (LevelRewards:
// coins, stars, the next level, the saves) and its screens (LevelScreens: objective, pause,
// outcome screens and their ads). The controller answers the buttons and ends the level with
// the outcome the finish and fail zones and the countdown raise; the outcome screens lead on
// through the gameplay loading screen.
#include <optional>
#include <string>
#include <vector>

#include "gameplay/GameState.h"
#include "gameplay/GameplayMode.h"
#include "gameplay/GameplayWorld.h"
#include "gameplay/LevelChoice.h"
#include "gameplay/LevelInfo.h"
#include "gameplay/LevelRewards.h"
#include "gameplay/LevelScreens.h"
#include "gameplay/LevelSession.h"
#include "gameplay/TruckTemplate.h"
#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/core/Runtime.h"
#include "platform/minimap/Minimap.h"

class GameplayController : public hr::Component, public LevelScreenFields {
  public:
    /// The controller of the running scene; read by the level triggers and the minimap.
    inline static hr::InstanceHandle<GameplayController> Instance;

    /// Scene loaded by "Next".
    std::string nextSceneName;
    /// One template per truck, in catalogue order (the saved `currentPlayer`).
    std::vector<TruckTemplate> playersPrefabs;
    /// The modes of levels.json, index = saved `currentMode`; a saved index outside the list
    /// plays the last mode (the save reads any index but 0 as the second mode).
    std::vector<GameplayMode> modes;
    hr::Handle<hr::GameObject> spawnedPlayer;
    /// The minimap; it follows the truck, between the played mode's heights above it.
    hr::Handle<hr::Minimap> minimap;

    void HideObjective() {
        hr::Time::SetTimeScale(1);
        screens_.HideObjective();
    }
    void SkipObjective() { screens_.SkipObjective(); }
    /// The player's pause: the pause screen, its MREC, the ad-loading notice.
    void PauseGame() { screens_.Pause(true); }
    void ResumeGame() { screens_.Resume(); }
    void RepositionPlayer();
    void UpdateCoins() { screens_.ShowCoins(); }

    /// The level ends with `outcome` (the first one raised while playing counts); its screen
    /// shows after the outcome's delay of game time, or after `callDelay` seconds.
    void Raise(LevelOutcome outcome) { Raise(outcome, RuleOf(outcome).callDelay); }
    void Raise(LevelOutcome outcome, float callDelay);
    /// The level is won; its screen shows after `callDelay` seconds.
    void LevelComplete(float callDelay) { Raise(LevelOutcome::FinishReached, callDelay); }
    /// The level is lost for fail reason `reasonIndex`; its screen shows after `callDelay`.
    void LevelFailed(float callDelay, int reasonIndex) {
        Raise(FailOutcome(reasonIndex), callDelay);
    }
    void Next();
    void GotoMainMenu();
    void ReplayLevel() { LoadScene(runtime().ActiveScene().name()); }
    void DoubleCoins();
    void WatchVideoGetCoins(int coins);
    void CurrentLevelUnlock();

    /// The rules of the level in play: its state, countdown and driving clock.
    const LevelSession& session() const { return session_; }
    /// Paused until the set-up, Playing, then Won or Failed.
    GameState currentGameState() const { return session_.state(); }
    /// The level index in play.
    int CurrentLevelIndex() const { return choice_ ? choice_->level : 0; }
    /// The stars the level was won with: 0 until it is won, then 1 to 3.
    int stars() const { return rewards_.rating().stars; }
    /// Seconds since the player could first drive, up to the win; 0 before.
    float DrivenSeconds() const { return session_.DrivenSeconds(hr::Time::GameTime()); }
    /// The level in play, or null before the set-up (or when its file could not be read).
    const LevelInfo* CurrentLevel() const { return choice_ ? &choice_->played() : nullptr; }

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationFocus(bool focused) override;

  private:
    /// A running level whose player was taken away waits on the pause screen; logs `line`.
    void WaitOnThePauseScreen(const std::string& line);
    void StartClockOnceDriving();
    void LoadScene(const std::string& sceneName) { loading.LoadScene(*this, sceneName); }

    std::optional<LevelChoice> choice_;            // the level in play, from the set-up on
    std::optional<GameplayWorld::Offset> parked_;  // how the rig stood in the bay as it won
    LevelSession session_;
    LevelRewards rewards_;
    LevelScreens screens_{*this};
    hr::Subscription returned_;
};
