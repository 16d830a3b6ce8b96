/*
 * Holds one live record per runtime, loaded from the save file when first asked for and written
 * back on request.
 */
#include "data/GameDataManager.h"

#include <memory>

#include "data/GameDataFileHandler.h"
#include "platform/core/Runtime.h"

GameDataManager& GameDataManager::Instance() {
    hr::Runtime& runtime = hr::Runtime::Get();
    if (GameDataManager* manager = runtime.FindService<GameDataManager>()) return *manager;
    // The manager is registered before it loads, so an Instance() call made during the load finds
    // this one.
    GameDataManager& manager = runtime.SetService(std::make_unique<GameDataManager>(GameData{}));
    manager.LoadProgress();
    return manager;
}

void GameDataManager::SaveProgress() {
    GameDataFileHandler::LocalSaveGameData(gameData);
}

void GameDataManager::LoadProgress() {
    std::optional<GameData> read = GameDataFileHandler::LocalReadGameData();
    if (!read) {
        read.emplace();
        GameDataFileHandler::LocalSaveGameData(*read);
    }
    gameData = std::move(*read);
}
