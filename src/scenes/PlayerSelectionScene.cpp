#include "scenes/PlayerSelectionScene.h"

#include "data/ContentReader.h"
#include "menus/PlayerSelection.h"
#include "menus/Store.h"
#include "names/PlayerSelectionNames.h"
#include "platform/assets/Assets.h"
#include "platform/core/Runtime.h"
#include "platform/render/Visual.h"
#include "scenes/MenuPanels.h"
#include "scenes/UiBuilder.h"
#include "shell/BackKeyHandler.h"

void BuildPlayerSelectionScene(hr::Scene& scene) {
    const hr::Settings& config = hr::Runtime::Get().settings();

    // The garage floor: where the shown truck stands, and the models.
    hr::GameObject& garage = scene.CreateObject(PlayerSelectionNames::Garage);
    hr::GameObject& drop = garage.CreateChild(PlayerSelectionNames::DropPosition);
    drop.transform.SetLocalPosition({0, 0.5f, 0});

    hr::GameObject& canvas = ui::Canvas(scene, PlayerSelectionNames::PlayerSelectionCanvas);
    ui::Picture(canvas, PlayerSelectionNames::Background, "GarageBackground");
    PlayerSelection& screen = canvas.AddComponent<PlayerSelection>();
    hr::Handle<PlayerSelection> self(&screen);
    screen.nextSceneName =
        config.Get<std::string>("PlayerSelection.nextSceneName", "LevelSelection");
    screen.previousSceneName =
        config.Get<std::string>("PlayerSelection.previousSceneName", "MainMenu");
    screen.dropPosition = &drop;
    for (TruckEntry& t : ContentReader::LoadTrucks(hr::Assets::ContentDir() + "/trucks.json")) {
        hr::GameObject& model = garage.CreateChild(t.info.name);
        model.AddComponent<hr::Image>().sprite = hr::Assets::GetSprite(t.model);
        hr::Visual& look = model.AddComponent<hr::Visual>();
        look.model = hr::VisualModel::Tractor;
        look.colour = t.colour;
        model.SetActive(false);
        t.info.playerObject = &model;
        screen.players.push_back(t.info);
    }

    auto bind = [self](void (PlayerSelection::*op)()) {
        return [self, op] {
            if (self) ((*self).*op)();
        };
    };
    const int videoCoins = config.Get("PlayerSelection.coinsVideoAmount", 100);
    screen.availableCoinsText = &ui::PlainLabel(canvas, PlayerSelectionNames::CoinsText, "0");
    ui::CoinGainButton(canvas, PlayerSelectionNames::CoinsVideoBtn, videoCoins, [self, videoCoins] {
        if (self) self->WatchVideoGetCoins(videoCoins);
    });
    ui::Button(canvas, PlayerSelectionNames::BackBtn, "common.back",
               bind(&PlayerSelection::BackBtnClick));

    screen.truckName = &ui::Label(canvas, PlayerSelectionNames::TruckName, "");
    hr::GameObject& priceTag = ui::Panel(canvas, PlayerSelectionNames::PriceTag, "PriceTag");
    ui::Label(priceTag, PlayerSelectionNames::PriceText, "");
    screen.priceTag = &priceTag;
    screen.lockedIndicator =
        &ui::Picture(canvas, PlayerSelectionNames::LockedIndicator, "LockIcon").gameObject();
    hr::GameObject& stats = canvas.CreateChild(PlayerSelectionNames::Stats);
    auto bar = [&](const char* name, const char* label) {
        hr::GameObject& back = ui::Panel(stats, name, "StatBarBack");
        ui::Label(back, PlayerSelectionNames::Label, label);
        return hr::Handle<hr::Image>(
            &ui::Picture(back, PlayerSelectionNames::Fill, "StatBarFill", 0));
    };
    screen.speedFillBar = bar(PlayerSelectionNames::SpeedBar, "garage.speed");
    screen.brakesFillBar = bar(PlayerSelectionNames::BrakesBar, "garage.brakes");
    screen.controlFillBar = bar(PlayerSelectionNames::ControlBar, "garage.control");

    screen.prevPlayerBtn = &ui::Button(canvas, PlayerSelectionNames::PrevTruckBtn,
                                       "common.previous", bind(&PlayerSelection::PreviousPlayer));
    screen.nextPlayerBtn = &ui::Button(canvas, PlayerSelectionNames::NextTruckBtn, "common.next",
                                       bind(&PlayerSelection::NextPlayer));
    screen.buyBtn = &ui::Button(canvas, PlayerSelectionNames::BuyBtn, "garage.buy",
                                bind(&PlayerSelection::BuyCurrentPlayerWithCoins));
    screen.playBtn = &ui::Button(canvas, PlayerSelectionNames::PlayBtn, "common.play",
                                 bind(&PlayerSelection::PlayBtnClick));
    screen.testDrivePlayerBtn = &ui::Button(canvas, PlayerSelectionNames::TryTruckBtn, "garage.try",
                                            bind(&PlayerSelection::WatchVideoToTryLockedTruck));

    hr::GameObject& notice =
        ui::Modal(ui::Panel(canvas, PlayerSelectionNames::NoticeDialog, "NoticePanel"));
    ui::Label(notice, PlayerSelectionNames::NoticeText, "garage.notEnoughCoins");
    ui::Closer(notice, PlayerSelectionNames::NoticeOkBtn, "common.ok", notice);
    notice.SetActive(false);
    screen.noticeDialog = &notice;

    Store& store = BuildStorePanel(canvas, canvas);
    screen.availableCoinsTextInStore = store.availableCoins;

    const ui::LoadingScreenParts loading = ui::LoadingScreen(canvas, screen.loading);

    auto& back = canvas.AddComponent<BackKeyHandler>();
    back.panels = {{&notice, {}}, {&store.gameObject(), {}}};
    back.onBack = bind(&PlayerSelection::BackBtnClick);
    back.loadingScreen = loading.loadingScreen;
}
