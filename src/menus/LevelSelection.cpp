/*
 * Turns the saved unlock counters into a clickable level list and starts the level scene for the
 * level picked. Start fits the saved counters to the button lists, then gives each button its look
 * and at most one click listener, chosen by its LevelButtonState. An open level goes to PlayLevel;
 * an unlockable one goes through ShowUnlockDialog and UnlockByVideo, which then rewires that
 * button to PlayLevel. SelectMode and BackToModeSelection swap a mode's panels and share
 * ModesCount, the list to close again. Callbacks hold handles and check them, because the screen
 * may be gone by the time they run.
 */
#include "menus/LevelSelection.h"

#include "ads/PlacementName.h"
#include "ads/service/TovrinAds.h"
#include "data/GameDataManager.h"
#include "data/PlayerProgress.h"
#include "platform/core/Log.h"
#include "platform/locale/Catalogue.h"
#include "platform/tween/Tween.h"
#include "platform/ui/EventSystem.h"
#include "shell/Helper.h"
#include "shell/MenuServices.h"
#include "shell/Toaster.h"

namespace {

// The child at `position` of a level button, or null after an error line.
hr::GameObject* ChildAt(hr::GameObject& button, int position) {
    // Only the upper bound is tested, so callers pass fixed positions from 0 up. With 3 children,
    // position 2 is returned, while position 4 logs an error and gives null, which the callers
    // here treat as nothing to change.
    if (position < button.ChildCount()) return button.Child(position);
    hr::Log::Error("LevelSelection: level button " + button.Path() + " has no child " +
                   std::to_string(position));
    return nullptr;
}

void SetChildActive(hr::GameObject& button, int position, bool active) {
    if (hr::GameObject* child = ChildAt(button, position)) child->SetActive(active);
}

void SetStatus(hr::GameObject& button, const std::string& statusKey) {
    // The argument true makes the search include inactive objects, so the status is set even while
    // the plate or its text is hidden.
    if (hr::GameObject* plate = ChildAt(button, 4))
        if (hr::Text* text = plate->GetComponentInChildren<hr::Text>(true))
            hr::SetText(*text, statusKey);
}

// The card's children as `state` has them: the padlock (child 2 of every card) while the level
// is not open; a plate card's status; a marker card's open marker (child 0) once open, its
// child 1 hidden while locked.
void ShowState(hr::GameObject& button, LevelCardStyle cards, const LevelButtonState& state) {
    SetChildActive(button, 2, state.locked());
    if (cards == LevelCardStyle::Plate)
        SetStatus(button, state.statusKey);
    else if (!state.locked())
        SetChildActive(button, 0, true);
    else
        SetChildActive(button, 1, false);
}

// The button's label: the first text, depth first, on an object that is active within the
// button (the list itself may be hidden while the screen sets up).
hr::Text* FirstActiveText(hr::GameObject& o) {
    // An inactive object ends the search for its whole subtree, so texts under a hidden marker or
    // padlock are never taken for the label. SetupButton therefore calls this after ShowState has
    // switched the children.
    if (!o.activeSelf()) return nullptr;
    if (hr::Text* t = o.GetComponent<hr::Text>()) return t;
    for (const auto& child : o.children())
        if (hr::Text* t = FirstActiveText(*child)) return t;
    return nullptr;
}

int UnlockedIn(int modeIndex) {
    return PlayerProgress::Unlocked(modeIndex);
}

}  // namespace

void LevelSelection::Start() {
    MenuServices::FadeInScreen();
    // The saved counters and level index are brought inside the lists before any button
    // is set up from them.
    std::vector<int> levelCounts;
    // The count is the length of the list, empty handles included, because the unlock counter
    // refers to positions in the list. Lists of 10 and 8 buttons give {10, 8}.
    for (const ModeHandlers& mode : modeHandlers)
        levelCounts.push_back(static_cast<int>(mode.levelButtons.size()));
    PlayerProgress::FitToLevels(levelCounts);
    for (int m = 0; m < static_cast<int>(modeHandlers.size()); ++m)
        SetupLevelButtons(m);
    UpdateAvailableCoins();
    TovrinStudio::TovrinAds::Instance().DestroyMREC(TovrinStudio::PlacementName::MainMenu);
}

void LevelSelection::SetupLevelButtons(int modeIndex) {
    const auto& buttons = modeHandlers[static_cast<size_t>(modeIndex)].levelButtons;
    // An empty handle is skipped but keeps its index, so the buttons after it still stand for
    // their own levels.
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
        if (hr::Button* b = buttons[static_cast<size_t>(i)].Get()) SetupButton(modeIndex, i, *b);
}

void LevelSelection::SetupButton(int modeIndex, int index, hr::Button& button) {
    const ModeHandlers& mode = modeHandlers[static_cast<size_t>(modeIndex)];
    // The state is worked out from the mode's card style and video rule, the level's index, the
    // mode's unlock counter and useLocks. The rest of the method only applies it, so the rules for
    // what is open belong in LevelButtonState.
    const LevelButtonState state = LevelButtonState::For(mode.cards, mode.unlockByVideo, index,
                                                         UnlockedIn(modeIndex), useLocks);
    hr::GameObject& o = button.gameObject();
    button.interactable = state.interactable();
    ShowState(o, mode.cards, state);
    if (hr::Text* label = FirstActiveText(o)) {
        // Without a label key the bare number is shown as plain text; with one, the number fills
        // the "number" argument of the catalogue entry.
        if (state.labelKey.empty())
            hr::SetPlainText(*label, state.number);
        else
            hr::SetText(*label, state.labelKey, {{"number", state.number}});
    }
    // Stars are optional: a button without a "Stars" child, or one whose child has no text, is
    // left as it is and nothing is logged.
    if (hr::GameObject* stars = o.FindByPath("Stars"))
        if (hr::Text* text = stars->GetComponent<hr::Text>())
            text->text = Helper::StarsLine(PlayerProgress::Data().BestStars(modeIndex, index));

    // The listeners capture handles and plain indices instead of references, so a click that comes
    // after the screen or button is destroyed does nothing.
    hr::Handle<LevelSelection> self(this);
    hr::Handle<hr::Button> handle(&button);
    switch (state.kind) {
        case LevelButtonKind::Open:
            button.onClick.AddListener([self, modeIndex, index] {
                if (self) self->PlayLevel(modeIndex, index);
            });
            break;
        case LevelButtonKind::Unlockable:
            button.onClick.AddListener([self, modeIndex, index, handle] {
                if (self && handle) self->ShowUnlockDialog(modeIndex, index, *handle);
            });
            break;
        // A locked level gets no listener at all, so a click on it leads nowhere.
        case LevelButtonKind::Locked:
            break;
    }
}

void LevelSelection::ShowUnlockDialog(int modeIndex, int index, hr::Button& button) {
    hr::Handle<LevelSelection> self(this);
    hr::Handle<hr::Button> handle(&button);
    Toaster::Instance->ShowDialog(
        "levels.unlockDialog.title", "levels.unlockDialog.question", "dialog.yes", true,
        "dialog.no", true, true,
        [self, modeIndex, index, handle] {
            if (self && handle) self->UnlockByVideo(modeIndex, index, *handle);
        },
        nullptr);
}

void LevelSelection::UnlockByVideo(int modeIndex, int index, hr::Button& button) {
    hr::Handle<LevelSelection> self(this);
    hr::Handle<hr::Button> handle(&button);
    // The level count and card style are copied here, while the screen is sure to exist. The
    // callback can run after it is gone, when modeHandlers could no longer be read.
    const ModeHandlers& mode = modeHandlers[static_cast<size_t>(modeIndex)];
    const int levelCount = static_cast<int>(mode.levelButtons.size());
    const LevelCardStyle cards = mode.cards;
    MenuServices::WatchMediatedVideo([self, modeIndex, index, handle, levelCount, cards] {
        // The unlock is recorded before the handles are checked, so a player who has left the
        // screen by now still gets the level. When OpenNextLevel returns false, the button stays
        // as it was.
        if (!PlayerProgress::OpenNextLevel(modeIndex, levelCount)) return;
        hr::Log::Info("LevelSelection: level " + std::to_string(index + 1) + " of mode " +
                      std::to_string(modeIndex + 1) + " unlocked by video");
        if (!self || !handle) return;
        // Only this button changes; its label and its neighbours wait for the next visit.
        LevelButtonState open;
        // Only the kind and status key are filled in, since ShowState reads nothing else; number
        // and label key stay at their defaults because the label is not redrawn.
        open.kind = LevelButtonKind::Open;
        open.statusKey = "levels.routeOpen";
        ShowState(handle->gameObject(), cards, open);
        // The old listener would ask the unlock question again on an open level. It has to go
        // before the play listener is added, or one click would run both.
        handle->onClick.RemoveAllListeners();
        handle->onClick.AddListener([self, modeIndex, index] {
            if (self) self->PlayLevel(modeIndex, index);
        });
    });
}

void LevelSelection::PlayLevel(int modeIndex, int levelIndex) {
    GameData& d = GameDataManager::Instance().gameData;
    // The choice is stored before the load starts, so the next scene can read it from the game
    // data. Both values are zero-based; the log line adds 1, so indices 0 and 4 read as level 5 of
    // mode 1.
    d.currentMode = modeIndex;
    d.currentLevel = levelIndex;
    hr::Log::Info("LevelSelection: level " + std::to_string(levelIndex + 1) + " of mode " +
                  std::to_string(modeIndex + 1) + " picked");
    LoadScene(nextSceneName);
}

void LevelSelection::SelectMode(int modeIndex) {
    // A bad index returns before anything is written, so the current mode, ModesCount and the
    // panels keep their state.
    if (modeIndex < 0 || modeIndex >= static_cast<int>(modeHandlers.size())) {
        hr::Log::Error("LevelSelection: there is no mode " + std::to_string(modeIndex));
        return;
    }
    GameDataManager::Instance().gameData.currentMode = modeIndex;
    // BackToModeSelection reads this to know which mode's list to close.
    ModesCount = modeIndex;
    hr::Log::Info("LevelSelection: mode " + std::to_string(modeIndex + 1) + " opened");
    const ModeHandlers& mode = modeHandlers[static_cast<size_t>(modeIndex)];
    if (mode.ModeSelectionPanel) mode.ModeSelectionPanel->SetActive(false);
    if (mode.LevelSelectionPannel) mode.LevelSelectionPannel->SetActive(true);
    if (mode.LevelSelectionScroll) mode.LevelSelectionScroll->gameObject().SetActive(true);
    // The early return keeps the index below from reaching into an empty list. The panels are
    // switched by then, so a mode without levels still opens, just without a snap.
    if (mode.levelButtons.empty()) return;
    const int highest = LevelButtonState::HighestOpen(UnlockedIn(modeIndex),
                                                      static_cast<int>(mode.levelButtons.size()));
    hr::Button* card = mode.levelButtons[static_cast<size_t>(highest)].Get();
    if (!card) return;
    Snap(mode.LevelSelectionScroll.Get(), card->gameObject());
}

void LevelSelection::BackToModeSelection() {
    // ModesCount is a public field, so it is checked here again before it is used as an index. It
    // is left unchanged afterwards, which makes a second call harmless: the panels are merely set
    // to the same state.
    if (ModesCount < 0 || ModesCount >= static_cast<int>(modeHandlers.size())) return;
    const ModeHandlers& mode = modeHandlers[static_cast<size_t>(ModesCount)];
    if (mode.ModeSelectionPanel) mode.ModeSelectionPanel->SetActive(true);
    if (mode.LevelSelectionPannel) mode.LevelSelectionPannel->SetActive(false);
    if (mode.LevelSelectionScroll) mode.LevelSelectionScroll->gameObject().SetActive(false);
}

void LevelSelection::BackBtnClick() {
    LoadScene(previousSceneName);
}

void LevelSelection::WatchVideoGetCoins(int coins) {
    MenuServices::WatchVideoForCoins(coins, "LevelSelection", *this,
                                     &LevelSelection::UpdateAvailableCoins);
}

void LevelSelection::LateUpdate() {
    UpdateAvailableCoins();
}

void LevelSelection::UpdateAvailableCoins() {
    MenuServices::ShowCoins(availableCoinsTextInLS);
    MenuServices::ShowCoins(availableCoinsTextInMS);
    MenuServices::ShowCoins(availableCoinsTextInStore);
}

float LevelSelection::SnapTarget(const hr::GameObject& levelCard, const hr::ScrollRect& scroll) {
    const hr::GameObject* content = scroll.content.Get();
    const int children = content ? content->ChildCount() : 0;
    // A missing or empty content gives position 0, the start of the list, and avoids a division by
    // zero.
    if (children == 0) return 0;
    // With 10 children, the card at sibling index 3 gives 0.3 and the last one 0.9, so the result
    // stays below 1 for a card that is a child of the content. Extra children that are not level
    // cards count as well.
    return static_cast<float>(levelCard.SiblingIndex()) / static_cast<float>(children);
}

void LevelSelection::Snap(hr::ScrollRect* scroll, hr::GameObject& levelCard) {
    // The widget model has no deferred layout: sibling positions are current already.
    if (scroll)
        hr::Tweens::HorizontalNormalizedPosition(*scroll, SnapTarget(levelCard, *scroll), 1);
    // The card is selected even when there is no scroll view to move.
    hr::EventSystem::Get().SetSelectedGameObject(&levelCard);
}

void LevelSelection::LoadScene(const std::string& sceneName) {
    loading.LoadScene(*this, sceneName);
}
