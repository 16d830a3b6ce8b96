#pragma once
// The level selection: pick one of the two modes, then a level ("Task") of that mode. Levels
// open one after another (the saved unlock counter of each mode); in a mode that unlocks by
// video (the first) the next locked level also opens by watching one. Picking an open level
// stores the mode and level in the saved game's current selection and loads the level scene.
//
// A level button carries children at fixed positions; which ones depends on the mode's card
// style (levels.json). Every card: child 2 is the padlock, shown until the level is open. Plate
// cards: child 4 the status plate (its first text reads ROUTE LOCKED / OPEN / COMPLETED).
// Marker cards: child 0 is shown for an open level, child 1 hidden for a locked one. The label
// is the first active text of the button, depth first.
#include <string>
#include <vector>

#include "menus/LevelButtonState.h"
#include "menus/ModeHandlers.h"
#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"
#include "shell/MenuLoadingScreen.h"

class LevelSelection : public hr::Component {
  public:
    std::string nextSceneName;               ///< the level scene
    std::string previousSceneName;           ///< Back
    std::vector<ModeHandlers> modeHandlers;  ///< index 0 the first mode, 1 the second
    bool useLocks = true;                    ///< false: every level of both modes is open
    /// The index of the mode whose level list was opened last.
    int ModesCount = 0;
    hr::Handle<hr::Text> availableCoinsTextInLS, availableCoinsTextInMS, availableCoinsTextInStore;
    /// Loading screen: bar to 0.9 over 6 s, notice 2 s.
    MenuLoadingScreen loading{{.barTarget = 0.9f,
                               .barDuration = 6,
                               .remoteKey = "level_selection_inter_enabled",
                               .noticeDuration = 2}};

    /// Opens the level list of a mode and snaps its scroll view to the highest open level.
    void SelectMode(int modeIndex);
    /// Closes the open level list and shows the mode buttons again.
    void BackToModeSelection();
    void BackBtnClick();
    void WatchVideoGetCoins(int coins);
    void UpdateAvailableCoins();

    /// The scroll position that shows `levelCard`: its place among its siblings over the
    /// number of children of the scroll view's content.
    static float SnapTarget(const hr::GameObject& levelCard, const hr::ScrollRect& scroll);

  protected:
    void Start() override;
    /// Every coin text shows the balance, whoever changed it this frame.
    void LateUpdate() override;

  private:
    void SetupLevelButtons(int modeIndex);
    void SetupButton(int modeIndex, int index, hr::Button& button);
    void ShowUnlockDialog(int modeIndex, int index, hr::Button& button);
    void UnlockByVideo(int modeIndex, int index, hr::Button& button);
    void PlayLevel(int modeIndex, int levelIndex);
    void Snap(hr::ScrollRect* scroll, hr::GameObject& levelCard);
    void LoadScene(const std::string& sceneName);
};
