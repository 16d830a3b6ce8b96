#pragma once
// The controller of the level scene. When the scene starts it reads the chosen mode, level and
// truck from the saved game, keeps that level's objects and removes every other level's,
// places a new truck at the level's spawn point, types the objective and, for a timed level,
// runs the countdown. It answers the pause, resume and reset-truck buttons, and ends the level
// through LevelComplete and LevelFailed (the finish and fail zones, the countdown), whose
// outcome screens lead on through the gameplay loading screen.
#include <optional>
#include <string>
#include <vector>

#include "gameplay/GameState.h"
#include "gameplay/GameplayMode.h"
#include "gameplay/GameplayWorld.h"
#include "gameplay/LevelInfo.h"
#include "gameplay/LevelStars.h"
#include "gameplay/TruckTemplate.h"
#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/core/Math.h"
#include "platform/minimap/Minimap.h"
#include "platform/ui/Widgets.h"
#include "shell/GameplayLoadingScreen.h"

class GameplayController : public hr::Component {
  public:
    /// The controller of the running scene; read by the level triggers and the minimap.
    inline static hr::InstanceHandle<GameplayController> Instance;

    /// Scene loaded by "Next".
    std::string nextSceneName;
    GameState currentGameState = GameState::Paused;
    /// One template per truck, in catalogue order (the saved `currentPlayer`).
    std::vector<TruckTemplate> playersPrefabs;
    /// The modes of levels.json, index = saved `currentMode`; a saved index outside the list
    /// plays the last mode (the save reads any index but 0 as the second mode).
    std::vector<GameplayMode> modes;
    /// Texts of the level-failed screen, by fail reason: 0 time up, 1 a fail zone.
    std::vector<std::string> levelFailReasons;
    hr::Handle<hr::AudioSource> levelFailSfx, levelCompleteSfx;  ///< optional
    /// The countdown; its parent object is the timer panel.
    hr::Handle<hr::Text> levelTimer;
    hr::Handle<hr::GameObject> levelCompleteScreen, levelFailedScreen, pauseScreen;
    /// The gameplay loading screen (loadingScreen, loadingBarFg, loadingPercentageText).
    GameplayLoadingScreen loading;
    /// The objective panel, with the descendants "OK_Btn" and "Skip_Btn".
    hr::Handle<hr::GameObject> ObjectiveScreen;
    hr::Handle<hr::Text> ObjectiveText;
    hr::Handle<hr::AudioSource> typing;
    hr::Handle<hr::GameObject> spawnedPlayer;
    /// The minimap; it follows the truck, between the played mode's heights above it.
    hr::Handle<hr::Minimap> minimap;
    hr::Handle<hr::Text> availableCoins;  ///< optional
    /// The parking report and par time of the level-complete screen (optional).
    hr::Handle<hr::Text> parkingReport, parTimeText;
    /// The complete screen's stars and what each one needed (optional).
    hr::Handle<hr::Text> starsText, starsNeededText;

    void HideObjective();
    void SkipObjective();
    void PauseGame();
    void ResumeGame();
    void RepositionPlayer();
    void UpdateCoins();

    /// The level is won: after `callDelay` seconds of game time the complete screen shows.
    /// Only the first of LevelComplete and LevelFailed while playing counts.
    void LevelComplete(float callDelay);
    /// The level is lost for `reasonIndex`: after `callDelay` seconds the failed screen shows.
    void LevelFailed(float callDelay, int reasonIndex);
    void Next();
    void GotoMainMenu();
    void ReplayLevel();
    void DoubleCoins();
    void WatchVideoGetCoins(int coins);
    void CurrentLevelUnlock();

    /// The remaining seconds of a timed level (meaningless for an untimed one).
    float RemainingSeconds() const { return timer; }
    bool IsTimed() const { return startTimer; }
    /// The level index in play.
    int CurrentLevelIndex() const { return currentLvl; }
    /// The stars the level was won with: 0 until it is won, then 1 to 3.
    int stars() const { return rating_.stars; }
    /// Seconds since the player could first drive (the objective closed, or the first pedal or
    /// steer before that), up to the win; 0 before.
    float DrivenSeconds() const;
    /// The level in play, or null before the set-up (or when its file could not be read).
    const LevelInfo* CurrentLevel() const;

    /// "04:07" for 247 s: minutes and seconds of `seconds` rounded to whole milliseconds.
    static std::string FormatTime(float seconds);
    /// The whole seconds a time span shows as: rounded to whole milliseconds, then cut.
    static long long ShownSeconds(float seconds);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnApplicationFocus(bool focused) override;

  private:
    /// The pause screen without the ad-loading notice: the time stands still, the MREC shows.
    void ShowPauseScreen();
    /// A running level whose player was taken away waits on the pause screen; logs `line`.
    void WaitOnThePauseScreen(const std::string& line);
    void ActivateLevel();
    void SpawnPlayer();
    void StartObjective();
    void StopTyping();
    hr::Routine CompletionRoutine(float callDelay);
    hr::Routine FailureRoutine(float callDelay, int reasonIndex);
    void ShowParkingReport(const LevelInfo& level);
    void StartClockOnceDriving();
    void LoadScene(const std::string& sceneName);
    void LogLevelEvent(const std::string& name, int coins, int reason) const;

    std::vector<LevelInfo> levels;
    hr::Handle<hr::GameObject> trailer_;           // the level's trailer, empty when it has none
    std::optional<GameplayWorld::Offset> parked_;  // how the rig stood in the bay as it won
    bool startTimer = false;
    float timer = 0;
    long long shownSeconds_ = -1;  // the whole seconds the timer text shows
    int currentLvl = 0;
    bool setUp_ = false;
    double startedAt_ = 0;  // game time of the level start
    // Game time from which the player could drive, below 0 until then; and of the win.
    double drivingFrom_ = -1;
    double wonAt_ = -1;
    StarRating rating_;
    hr::Subscription returned_;
};
