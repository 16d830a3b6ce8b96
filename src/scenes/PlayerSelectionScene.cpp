/*
 * Builds the garage screen: the truck models under "Garage", the canvas with its widgets, and the
 * PlayerSelection component that drives both. The builder fills that component's public fields
 * with the models, texts, bars and buttons it works on, and the buttons call back into it through
 * a handle. The store panel and the loading screen are made by shared helpers and then linked to
 * the same component. The back key handler comes last because it refers to panels made before it.
 */
#include "scenes/PlayerSelectionScene.h"

#include "data/ContentReader.h"
#include "menus/PlayerSelection.h"
#include "menus/Store.h"
#include "platform/assets/Assets.h"
#include "platform/core/Runtime.h"
#include "platform/render/Visual.h"
#include "scenes/MenuPanels.h"
#include "scenes/UiBuilder.h"
#include "shell/BackKeyHandler.h"

void BuildPlayerSelectionScene(hr::Scene& scene) {
    const hr::Settings& config = hr::Runtime::Get().settings();

    // The garage floor: where the shown truck stands, and the models.
    hr::GameObject& garage = scene.CreateObject("Garage");
    hr::GameObject& drop = garage.CreateChild("DropPosition");
    drop.transform.SetLocalPosition({0, 0.5f, 0});

    hr::GameObject& canvas = ui::Canvas(scene, "PlayerSelectionCanvas");
    ui::Picture(canvas, "Background", "GarageBackground");
    PlayerSelection& screen = canvas.AddComponent<PlayerSelection>();
    hr::Handle<PlayerSelection> self(&screen);
    screen.nextSceneName =
        config.Get<std::string>("PlayerSelection.nextSceneName", "LevelSelection");
    screen.previousSceneName =
        config.Get<std::string>("PlayerSelection.previousSceneName", "MainMenu");
    screen.dropPosition = &drop;
    // The players list keeps the order of trucks.json; an empty catalogue leaves it empty and
    // makes no models.
    for (TruckEntry& t : ContentReader::LoadTrucks(hr::Assets::ContentDir() + "/trucks.json")) {
        hr::GameObject& model = garage.CreateChild(t.info.name);
        model.AddComponent<hr::Image>().sprite = hr::Assets::GetSprite(t.model);
        hr::Visual& look = model.AddComponent<hr::Visual>();
        // Each truck uses the same Tractor shape; the colour and the sprite are what tell the
        // models apart.
        look.model = hr::VisualModel::Tractor;
        look.colour = t.colour;
        // Models start hidden, so this builder itself puts no truck on show.
        model.SetActive(false);
        // Must be set before push_back, which copies the info; set afterwards, the copy in the
        // list would lack its model.
        t.info.playerObject = &model;
        screen.players.push_back(t.info);
    }

    // Turns a PlayerSelection method without arguments into a click callback that does nothing
    // once the screen is gone.
    auto bind = [self](void (PlayerSelection::*op)()) {
        return [self, op] {
            if (self) ((*self).*op)();
        };
    };
    // Read once for both label and reward so that they agree: the default 100 is shown on the
    // button and passed to WatchVideoGetCoins.
    const int videoCoins = config.Get("PlayerSelection.coinsVideoAmount", 100);
    screen.availableCoinsText = &ui::PlainLabel(canvas, "CoinsText", "0");
    ui::CoinGainButton(canvas, "CoinsVideoBtn", videoCoins, [self, videoCoins] {
        if (self) self->WatchVideoGetCoins(videoCoins);
    });
    ui::Button(canvas, "BackBtn", "common.back", bind(&PlayerSelection::BackBtnClick));

    screen.truckName = &ui::Label(canvas, "TruckName", "");
    hr::GameObject& priceTag = ui::Panel(canvas, "PriceTag", "PriceTag");
    ui::Label(priceTag, "PriceText", "");
    screen.priceTag = &priceTag;
    screen.lockedIndicator = &ui::Picture(canvas, "LockedIndicator", "LockIcon").gameObject();
    hr::GameObject& stats = canvas.CreateChild("Stats");
    // Makes one stat bar, a back with a caption and an empty fill (amount 0), and returns the fill
    // image, the part the screen changes.
    auto bar = [&](const char* name, const char* label) {
        hr::GameObject& back = ui::Panel(stats, name, "StatBarBack");
        ui::Label(back, "Label", label);
        return hr::Handle<hr::Image>(&ui::Picture(back, "Fill", "StatBarFill", 0));
    };
    screen.speedFillBar = bar("SpeedBar", "garage.speed");
    screen.brakesFillBar = bar("BrakesBar", "garage.brakes");
    screen.controlFillBar = bar("ControlBar", "garage.control");

    screen.prevPlayerBtn = &ui::Button(canvas, "PrevTruckBtn", "common.previous",
                                       bind(&PlayerSelection::PreviousPlayer));
    screen.nextPlayerBtn =
        &ui::Button(canvas, "NextTruckBtn", "common.next", bind(&PlayerSelection::NextPlayer));
    screen.buyBtn = &ui::Button(canvas, "BuyBtn", "garage.buy",
                                bind(&PlayerSelection::BuyCurrentPlayerWithCoins));
    screen.playBtn =
        &ui::Button(canvas, "PlayBtn", "common.play", bind(&PlayerSelection::PlayBtnClick));
    screen.testDrivePlayerBtn = &ui::Button(canvas, "TryTruckBtn", "garage.try",
                                            bind(&PlayerSelection::WatchVideoToTryLockedTruck));

    hr::GameObject& notice = ui::Modal(ui::Panel(canvas, "NoticeDialog", "NoticePanel"));
    ui::Label(notice, "NoticeText", "garage.notEnoughCoins");
    // The notice is both the button's parent and the panel it closes.
    ui::Closer(notice, "NoticeOkBtn", "common.ok", notice);
    notice.SetActive(false);
    screen.noticeDialog = &notice;

    Store& store = BuildStorePanel(canvas, canvas);
    // The store has its own coins text, so the screen needs this second pointer besides
    // availableCoinsText.
    screen.availableCoinsTextInStore = store.availableCoins;

    // This overload also stores the parts in screen.loading; the returned copy serves the back key
    // handler below.
    const ui::LoadingScreenParts loading = ui::LoadingScreen(canvas, screen.loading);

    auto& back = canvas.AddComponent<BackKeyHandler>();
    back.panels = {{&notice, {}}, {&store.gameObject(), {}}};
    // The back key's action is the same method as the one behind "BackBtn".
    back.onBack = bind(&PlayerSelection::BackBtnClick);
    back.loadingScreen = loading.loadingScreen;
}
