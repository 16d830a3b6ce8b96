/*
 * Runs the garage around one number, currentPlayerIndex_. The browsing methods change it without a
 * range check and call UpdateUI, which clamps it through Navigate, redraws the widgets and stores
 * it as the current truck. Start must first settle the lock states between the catalogue and the
 * save, because UpdateUI and buying rely on them. Buying and the video trial are the two ways on
 * from a locked truck: one changes the lock and the save, the other only raises a flag and loads
 * the level scene.
 */
#include "menus/PlayerSelection.h"

#include "ads/PlacementName.h"
#include "ads/service/TovrinAds.h"
#include "data/GameDataManager.h"
#include "data/GameManager.h"
#include "data/PlayerProgress.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/locale/Catalogue.h"
#include "shell/MenuServices.h"

namespace {
// Both overloads ignore an empty handle, so a scene may leave out a button or marker without
// UpdateUI having to check each one.
void Show(const hr::Handle<hr::Button>& button, bool shown) {
    if (button) button->gameObject().SetActive(shown);
}
void Show(const hr::Handle<hr::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}
}  // namespace

PlayerSelection::Navigation PlayerSelection::Navigate(int index, int count) {
    // With 3 trucks, index -1 becomes 0 with only Next shown, 1 stays 1 with both shown, and 3
    // becomes 2 with only Previous shown. The low end is tested first, so a count of 0 with index
    // 0 never reaches the last line, which would return -1.
    if (index <= 0) return {0, true, false};
    if (index < count - 1) return {index, true, true};
    return {count - 1, false, true};
}

void PlayerSelection::Awake() {
    // The newest screen wins: an earlier one still registered is destroyed before this one takes
    // its place. The comparison keeps the screen from destroying itself if it is registered
    // already.
    if (Instance && Instance.Get() != this) runtime().Destroy(*Instance);
    Instance = this;
}

void PlayerSelection::Start() {
    MenuServices::FadeInScreen();
    // Back in the garage, a trial begun on an earlier visit is over however it ended: only its
    // own "Next" brings the player back here from the level.
    GameManager::Instance().testTruckUsed = false;
    const auto& saved = GameDataManager::Instance().gameData.playersData;
    if (players.empty()) {
        // Without a catalogue there is nothing to show, and the saved locks stay as they are.
        hr::Log::Error("PlayerSelection: the truck catalogue is empty");
    } else if (saved && saved->size() == players.size()) {
        // A list of the same length is taken as the same catalogue, so only the lock flags are
        // copied over.
        LoadPlayersData();
    } else {
        // Either there is no save yet or its length differs. Owned trucks are carried over first
        // and the list is written afterwards; in the other order the old ownership would be
        // overwritten. On the next visit the lengths match and the plain load is used.
        if (saved) KeepOwnedTrucks(players, *saved);
        SavePlayersData();
    }
    UpdateUI();
    TovrinStudio::TovrinAds::Instance().DestroyMREC(TovrinStudio::PlacementName::MainMenu);
}

void PlayerSelection::NextPlayer() {
    // The index may leave the range here; UpdateUI brings it back.
    ++currentPlayerIndex_;
    UpdateUI();
}

void PlayerSelection::PreviousPlayer() {
    --currentPlayerIndex_;
    UpdateUI();
}

void PlayerSelection::GarageIndex(int id) {
    currentPlayerIndex_ = id;
    UpdateUI();
}

void PlayerSelection::BuyCurrentPlayerWithCoins() {
    // The index is only clamped inside UpdateUI, and an empty catalogue has no valid index at all,
    // so it is checked before use.
    if (currentPlayerIndex_ < 0 || currentPlayerIndex_ >= static_cast<int>(players.size())) return;
    PlayerInfo& truck = players[static_cast<size_t>(currentPlayerIndex_)];
    if (!truck.isLocked) {
        hr::Log::Info("PlayerSelection: " + truck.name + " is owned already");
        return;
    }
    // The purchase is prepared on a copy. The truck on screen is unlocked only after Buy succeeds,
    // so a refused purchase leaves both players and the display locked.
    std::vector<PlayerInfo> owned = players;
    owned[static_cast<size_t>(currentPlayerIndex_)].isLocked = false;
    // The new truck list is handed to Buy as a change to the game data, so the price and the
    // ownership go through one call. The lambda holds `owned` by reference, a local that lives
    // until this method returns.
    if (PlayerProgress::Buy(truck.coinsPrice,
                            [&owned](GameData& d) { d.playersData = SaveableData(owned); })) {
        truck.isLocked = false;
        hr::Log::Info("PlayerSelection: " + truck.name + " bought for " +
                      std::to_string(truck.coinsPrice) + " coins");
        UpdateUI();
        return;
    }
    hr::Log::Info("Not enough coins yet!");
    Show(noticeDialog, true);
}

void PlayerSelection::PlayBtnClick() {
    LoadScene(nextSceneName);
}

void PlayerSelection::BackBtnClick() {
    LoadScene(previousSceneName);
}

void PlayerSelection::WatchVideoGetCoins(int coins) {
    MenuServices::WatchVideoForCoins(coins, "PlayerSelection", *this,
                                     &PlayerSelection::UpdateAvailableCoins);
}

void PlayerSelection::WatchVideoToTryLockedTruck() {
    MenuServices::WatchMediatedVideo([self = hr::Handle<PlayerSelection>(this)] {
        if (!self) return;
        // The index is read when the callback runs, not when the video was started, so the trial
        // is for the truck shown at that moment. An owned truck or an index out of range ends it
        // without a scene change.
        const int i = self->currentPlayerIndex_;
        if (i < 0 || i >= static_cast<int>(self->players.size()) ||
            !self->players[static_cast<size_t>(i)].isLocked)
            return;
        // The flag is set before the scene loads, and Start clears it on the next visit. The truck
        // stays locked and nothing is saved here; UpdateUI has already stored its index as
        // currentPlayer.
        GameManager::Instance().testTruckUsed = true;
        hr::Log::Info("PlayerSelection: trial of " + self->players[static_cast<size_t>(i)].name);
        self->LoadScene(self->nextSceneName);
    });
}

void PlayerSelection::LateUpdate() {
    UpdateAvailableCoins();
}

void PlayerSelection::UpdateAvailableCoins() {
    MenuServices::ShowCoins(availableCoinsText);
    MenuServices::ShowCoins(availableCoinsTextInStore);
}

void PlayerSelection::UpdateUI() {
    UpdateAvailableCoins();
    // The models first, with the index as it was asked for: an index past the end shows none.
    for (size_t i = 0; i < players.size(); ++i) {
        hr::GameObject* model = players[i].playerObject.Get();
        if (!model) continue;
        const bool shown = static_cast<int>(i) == currentPlayerIndex_;
        model->SetActive(shown);
        // The drop position is the models' sibling, so its local position is theirs.
        if (shown && dropPosition)
            model->transform.SetLocalPosition(dropPosition->transform.localPosition());
    }
    const int count = static_cast<int>(players.size());
    // From here on the clamped index is used, and it is written back so the next step starts from
    // a valid truck. Stepping on from index 2 of 3 asks for 3 and is brought back to 2.
    const Navigation nav = Navigate(currentPlayerIndex_, count);
    currentPlayerIndex_ = nav.index;
    Show(nextPlayerBtn, nav.showNext);
    Show(prevPlayerBtn, nav.showPrev);
    if (count == 0) {
        // With no trucks the method stops here, before players is indexed. The name, the stat bars
        // and the stored currentPlayer keep their earlier values.
        for (const auto* b : {&buyBtn, &playBtn, &testDrivePlayerBtn})
            Show(*b, false);
        Show(priceTag, false);
        return;
    }
    const PlayerInfo& truck = players[static_cast<size_t>(currentPlayerIndex_)];
    // The lock alone decides the layout: an owned truck shows Play, a locked one shows the lock
    // marker, Buy, the price and the test drive.
    Show(lockedIndicator, truck.isLocked);
    Show(playBtn, !truck.isLocked);
    Show(buyBtn, truck.isLocked);
    Show(priceTag, truck.isLocked);
    Show(testDrivePlayerBtn, truck.isLocked);
    if (truck.isLocked && priceTag)
        if (hr::Text* price = priceTag->GetComponentInChildren<hr::Text>(true))
            price->text = std::to_string(truck.coinsPrice);
    if (truckName) {
        // A truck's shown name is the catalogue entry "truck.NAME"; the name itself stays the
        // truck's id in the save and the analytics. A name the catalogue lacks (a truck of an
        // older save) is shown as it is.
        const std::string key = "truck." + truck.name;
        if (hr::Catalogue::Get().Has("en", key))
            hr::SetText(*truckName, key);
        else
            hr::SetPlainText(*truckName, truck.name);
    }
    // The stats are measured against 100, so a value of 100 gives a fill of 1, a full bar.
    if (speedFillBar) speedFillBar->fillAmount = truck.speed / 100;
    if (brakesFillBar) brakesFillBar->fillAmount = truck.brakes / 100;
    if (controlFillBar) controlFillBar->fillAmount = truck.control / 100;
    // Browsing alone changes the current truck, even to a locked one, which is what lets the trial
    // use it. This touches the live game data only; no save is requested here.
    GameDataManager::Instance().gameData.currentPlayer = currentPlayerIndex_;
}

std::vector<PlayerSaveableData> PlayerSelection::SaveableData(
    const std::vector<PlayerInfo>& trucks) {
    std::vector<PlayerSaveableData> saved;
    saved.reserve(trucks.size());
    // The order of the list is kept, because LoadPlayersData matches the entries by position.
    for (const PlayerInfo& p : trucks)
        saved.push_back({p.name, p.isLocked});
    return saved;
}

void PlayerSelection::SavePlayersData() {
    PlayerProgress::Change([this](GameData& d) { d.playersData = SaveableData(players); });
}

void PlayerSelection::LoadPlayersData() {
    const auto& saved = GameDataManager::Instance().gameData.playersData;
    if (!saved) return;
    // Entry i of the save belongs to truck i, so this relies on the catalogue order being the one
    // the list was saved in. Both lengths bound the loop, so neither list is read past its end.
    for (size_t i = 0; i < saved->size() && i < players.size(); ++i)
        players[i].isLocked = (*saved)[i].isLocked;
}

void PlayerSelection::KeepOwnedTrucks(std::vector<PlayerInfo>& players,
                                      const std::vector<PlayerSaveableData>& saved) {
    // This only ever unlocks. If the save has A owned and B locked and the catalogue is now B, A,
    // C, then A is unlocked, while B and C keep the catalogue's state. A saved truck the catalogue
    // no longer has is dropped when Start saves the new list.
    for (PlayerInfo& p : players)
        for (const PlayerSaveableData& s : saved)
            if (s.name == p.name && !s.isLocked) p.isLocked = false;
    hr::Log::Info("PlayerSelection: the truck list changed from " + std::to_string(saved.size()) +
                  " to " + std::to_string(players.size()) + " trucks; owned trucks stay owned");
}

void PlayerSelection::LoadScene(const std::string& sceneName) {
    loading.LoadScene(*this, sceneName);
}
