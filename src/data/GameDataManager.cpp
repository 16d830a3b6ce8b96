/*
 * Creates the manager on first use, fills its record from the save file and shows the record's
 * language. Loading replaces the whole record and then applies the language, so the two agree
 * after each load.
 */
#include "data/GameDataManager.h"

#include <memory>

#include "data/GameDataFileHandler.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/locale/Catalogue.h"

GameDataManager& GameDataManager::Instance() {
    hr::Runtime& runtime = hr::Runtime::Get();
    if (GameDataManager* manager = runtime.FindService<GameDataManager>()) return *manager;
    // Registered before it loads, so that code reaching Instance() during the load can find this
    // manager.
    GameDataManager& manager = runtime.SetService(std::make_unique<GameDataManager>(GameData{}));
    manager.LoadProgress();
    return manager;
}

void GameDataManager::SaveProgress() {
    GameDataFileHandler::LocalSaveGameData(gameData);
}

void GameDataManager::LoadProgress() {
    std::optional<GameData> read = GameDataFileHandler::LocalReadGameData();
    // Covers both a missing and an unreadable file; the handler has already set the unreadable one
    // aside before this write.
    if (!read) {
        read.emplace();
        GameDataFileHandler::LocalSaveGameData(*read);
    }
    gameData = std::move(*read);
    ShowLanguage();
}

void GameDataManager::ShowLanguage() const {
    const std::string& code = gameData.gameSettings.language;
    hr::Catalogue& catalogue = hr::Catalogue::Get();
    if (code.empty()) {
        catalogue.FollowSystem();
    } else if (!catalogue.Choose(code)) {
        // Kept in the save as it is (a later version may have it); shown as no choice.
        hr::Log::Error("Save: language '" + code +
                       "' is none the game has; the system's language is shown");
        catalogue.FollowSystem();
    }
}
