#pragma once
// The owner of the live saved game for the whole run. Screens reach the record through
// Instance().gameData each time, change its members in place and call SaveProgress() when the
// change must survive. One manager per runtime (a runtime service), made on first use.
#include "data/GameData.h"

class GameDataManager {
  public:
    /// The manager; the first call of a runtime makes it and reads the save file at once.
    static GameDataManager& Instance();

    explicit GameDataManager(GameData gameData) : gameData(std::move(gameData)) {}

    /// The live record; replaced only by LoadProgress().
    GameData gameData;

    /// Writes the whole record as the save file; a failure is only logged.
    void SaveProgress();
    /// Reads the save file; when it yields no record, writes the new-game record at once.
    /// Makes the result the live record and shows its language.
    void LoadProgress();
    /// Shows the language of the live record's settings: the player's choice, or the system's
    /// when there is none or the code is one the game lacks (one error line, the code kept).
    void ShowLanguage() const;
};
