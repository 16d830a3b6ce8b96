/*
 * Builds the level screen's object tree in one pass and wires its widgets to a LevelSelection
 * component on the canvas. Settings supply the scene names, lock switch and video coins, while
 * levels.json supplies the modes. The mode loop turns each mode into a button, a hidden list of
 * level buttons and a ModeHandlers record that the screen keeps. Clicks and the back key then
 * reach the screen through a handle. Creation order matters, because card children are found by
 * position and later objects are drawn over earlier ones.
 */
#include "scenes/LevelSelectionScene.h"

#include "data/ContentReader.h"
#include "menus/LevelButtonState.h"
#include "menus/LevelSelection.h"
#include "menus/Store.h"
#include "platform/assets/Assets.h"
#include "platform/core/Runtime.h"
#include "scenes/MenuPanels.h"
#include "scenes/UiBuilder.h"
#include "shell/BackKeyHandler.h"

// Creation order fixes the child positions. Plate cards get Frame 0, Thumbnail 1, Lock 2, Label 3,
// StatusPlate 4 and Stars 5; the other style gets OpenMarker 0, PlayMark 1, Lock 2, Label 3 and
// Stars 4. Lock and Label thus sit at 2 and 3 in both, so a new child belongs at the end.
hr::Button& BuildLevelButton(hr::GameObject& list, LevelCardStyle cards, int number) {
    hr::GameObject& o = list.CreateChild("Level" + std::to_string(number));
    o.AddComponent<hr::Image>();
    hr::Button& button = o.AddComponent<hr::Button>();
    // The padlock (third child of every card) is drawn over the pictures it locks.
    if (cards == LevelCardStyle::Plate) {
        ui::Picture(o, "Frame", "LevelCardFrame");
        ui::Picture(o, "Thumbnail", "LevelThumbnail");
        ui::Picture(o, "Lock", "LevelCardLock");
        // LevelButtonState::Number is given a zero-based index, so the card of level 1 passes 0.
        ui::Label(o, "Label", "levels.task", {{"number", LevelButtonState::Number(number - 1)}});
        hr::GameObject& plate = ui::Panel(o, "StatusPlate", "StatusPlate");
        ui::Label(plate, "StatusText", "levels.routeLocked");
    } else {
        // Hidden but still created, since leaving it out would move the lock from position 2 to 1.
        ui::Picture(o, "OpenMarker", "LevelCardOpen").gameObject().SetActive(false);
        ui::Picture(o, "PlayMark", "LevelCardPlay");
        ui::Picture(o, "Lock", "LevelCardLock");
        ui::PlainLabel(o, "Label", LevelButtonState::Number(number - 1));
    }
    // The best stars won on the level, after the children the screen finds by position.
    ui::Label(o, "Stars", "");
    return button;
}

void BuildLevelSelectionScene(hr::Scene& scene) {
    const hr::Settings& config = hr::Runtime::Get().settings();
    const std::vector<ModeEntry> modes =
        ContentReader::LoadModes(hr::Assets::ContentDir() + "/levels.json");

    hr::GameObject& canvas = ui::Canvas(scene, "LevelSelectionCanvas");
    ui::Picture(canvas, "Background", "LevelSelectionBackground");
    LevelSelection& screen = canvas.AddComponent<LevelSelection>();
    // The callbacks capture this handle rather than a reference and test it before use, so a click
    // without a live screen does nothing.
    hr::Handle<LevelSelection> self(&screen);
    screen.nextSceneName = config.Get<std::string>("LevelSelection.nextSceneName", "Gameplay");
    screen.previousSceneName =
        config.Get<std::string>("LevelSelection.previousSceneName", "PlayerSelection");
    screen.useLocks = config.Get("LevelSelection.useLocks", true);
    // Read once and passed to both video buttons and to the callback they share, so all of them
    // work with the same amount.
    const int videoCoins = config.Get("LevelSelection.coinsVideoAmount", 100);
    auto coinsVideo = [self, videoCoins] {
        if (self) self->WatchVideoGetCoins(videoCoins);
    };

    // The mode buttons.
    hr::GameObject& modePanel = ui::Panel(canvas, "ModeSelectionPanel");
    ui::Label(modePanel, "Title", "levels.selectMode");
    screen.availableCoinsTextInMS = &ui::PlainLabel(modePanel, "CoinsText", "0");
    ui::CoinGainButton(modePanel, "CoinsVideoBtn", videoCoins, coinsVideo);
    ui::Button(modePanel, "BackBtn", "common.back", [self] {
        if (self) self->BackBtnClick();
    });

    // The level lists, one per mode; the list object is its own scroll content.
    hr::GameObject& levelPanel = ui::Panel(canvas, "LevelSelectionPannel");
    levelPanel.SetActive(false);
    screen.availableCoinsTextInLS = &ui::PlainLabel(levelPanel, "CoinsText", "0");
    ui::CoinGainButton(levelPanel, "CoinsVideoBtn", videoCoins, coinsVideo);
    ui::Button(levelPanel, "ModesBackBtn", "common.back", [self] {
        if (self) self->BackToModeSelection();
    });
    // One button per mode; a mode without levels (its entry missing or bad, logged when read)
    // stays shut.
    for (int m = 0; m < ContentReader::kModeCount; ++m) {
        // The file may give fewer modes than kModeCount. With one entry read, m = 1 gets a default
        // ModeEntry and still receives a button, a list and a record, which keeps the indices
        // aligned.
        const ModeEntry entry =
            m < static_cast<int>(modes.size()) ? modes[static_cast<size_t>(m)] : ModeEntry{};
        const std::string number = std::to_string(m + 1);
        // A mode's title is a catalogue key (levels.json); one without shows "Mode 2".
        const std::string title = entry.title.empty() ? "levels.mode" : entry.title;
        hr::Button& modeBtn =
            ui::Button(modePanel, "Mode" + number + "Btn", title, {{"number", m + 1}}, [self, m] {
                if (self) self->SelectMode(m);
            });
        if (!entry.picture.empty())
            modeBtn.GetComponent<hr::Image>()->sprite = hr::Assets::GetSprite(entry.picture);

        hr::GameObject& list = levelPanel.CreateChild("Mode" + number + "Levels");
        hr::ScrollRect& scroll = list.AddComponent<hr::ScrollRect>();
        scroll.content = &list;
        ModeHandlers handlers;
        handlers.ModeSelectionPanel = &modePanel;
        handlers.LevelSelectionPannel = &levelPanel;
        handlers.LevelSelectionScroll = &scroll;
        // Must be the style that BuildLevelButton gets below, as the children of a card differ
        // between styles.
        handlers.cards = entry.cards;
        handlers.unlockByVideo = entry.unlockByVideo;
        modeBtn.interactable = entry.levelCount > 0;
        // Level numbers start at 1 and the vector at 0: with levelCount 3, levels 1 to 3 land in
        // levelButtons[0] to [2].
        for (int n = 1; n <= entry.levelCount; ++n)
            handlers.levelButtons.emplace_back(&BuildLevelButton(list, entry.cards, n));
        list.SetActive(false);
        // One record is pushed per m, in order, so modeHandlers[m] belongs to the button that
        // calls SelectMode(m). Skipping a mode here would shift the records after it.
        screen.modeHandlers.push_back(std::move(handlers));
    }

    // The store panel hangs under the canvas but its opening button under the mode panel, so that
    // button goes out of sight whenever the mode panel is hidden.
    Store& store = BuildStorePanel(canvas, modePanel);
    screen.availableCoinsTextInStore = store.availableCoins;

    const ui::LoadingScreenParts loading = ui::LoadingScreen(canvas, screen.loading);

    // Back closes the store, then the level list (back to the modes), then leaves the screen.
    auto& back = canvas.AddComponent<BackKeyHandler>();
    // The level list's entry makes the same call as its ModesBackBtn, so key and button take the
    // same way back. The store's entry has an empty action.
    back.panels = {{&levelPanel,
                    [self] {
                        if (self) self->BackToModeSelection();
                    }},
                   {&store.gameObject(), {}}};
    back.onBack = [self] {
        if (self) self->BackBtnClick();
    };
    back.loadingScreen = loading.loadingScreen;
}
