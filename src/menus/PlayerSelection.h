#pragma once
// The garage: the trucks of the catalogue one at a time, with name, three stat bars and, for a
// locked truck, its price. The player browses, buys with coins, plays with an owned truck,
// earns coins by video, or watches a video to drive a locked truck for one level (the trial).
// The lock states are saved in the saved game's truck list, the shown truck in currentPlayer.
#include <string>
#include <vector>

#include "data/PlayerInfo.h"
#include "data/PlayerSaveableData.h"
#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/ui/Widgets.h"
#include "shell/MenuLoadingScreen.h"

class PlayerSelection : public hr::Component {
  public:
    /// The screen of the loaded scene.
    inline static hr::InstanceHandle<PlayerSelection> Instance;

    std::string nextSceneName;      ///< Play and the trial
    std::string previousSceneName;  ///< Back
    std::vector<PlayerInfo> players;
    /// Where the shown truck model is placed (a sibling of the models), optional.
    hr::Handle<hr::GameObject> dropPosition;
    hr::Handle<hr::Text> availableCoinsText;
    hr::Handle<hr::Text> availableCoinsTextInStore;
    /// Shown or hidden by the screen, never disabled.
    hr::Handle<hr::Button> nextPlayerBtn, prevPlayerBtn, buyBtn, testDrivePlayerBtn, playBtn;
    hr::Handle<hr::GameObject> priceTag;  ///< its first text shows the price
    hr::Handle<hr::GameObject> lockedIndicator;
    hr::Handle<hr::GameObject> noticeDialog;  ///< the not-enough-coins notice, optional
    hr::Handle<hr::Text> truckName;
    hr::Handle<hr::Image> speedFillBar, brakesFillBar, controlFillBar;
    /// Loading screen: bar to 1.0 over 4 s, notice 2 s.
    MenuLoadingScreen loading{{.barTarget = 1.0f,
                               .barDuration = 4,
                               .remoteKey = "player_selection_inter_enabled",
                               .noticeDuration = 2}};

    void NextPlayer();
    void PreviousPlayer();
    /// Shows the truck `id` directly.
    void GarageIndex(int id);
    void BuyCurrentPlayerWithCoins();
    void PlayBtnClick();
    void BackBtnClick();
    void WatchVideoGetCoins(int coins);
    void WatchVideoToTryLockedTruck();
    void UpdateAvailableCoins();

    int currentPlayerIndex() const { return currentPlayerIndex_; }

    /// Which navigation buttons show at `index` of `count` trucks, and the index clamped.
    struct Navigation {
        int index = 0;
        bool showNext = false;
        bool showPrev = false;
    };
    static Navigation Navigate(int index, int count);

    /// The saved truck list of `trucks`: name and lock state, in catalogue order.
    static std::vector<PlayerSaveableData> SaveableData(const std::vector<PlayerInfo>& trucks);
    /// A saved list of another length (the catalogue changed in an update): the trucks the
    /// player owned, known by name, stay owned; the others keep the catalogue's state.
    static void KeepOwnedTrucks(std::vector<PlayerInfo>& trucks,
                                const std::vector<PlayerSaveableData>& saved);

  protected:
    void Awake() override;
    void Start() override;
    /// Every coin text shows the balance, whoever changed it this frame.
    void LateUpdate() override;

  private:
    void UpdateUI();
    void SavePlayersData();
    void LoadPlayersData();
    void LoadScene(const std::string& sceneName);

    int currentPlayerIndex_ = 0;
};
