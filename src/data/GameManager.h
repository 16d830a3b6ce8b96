#pragma once
// Run-wide game state that is never saved. One per runtime (a runtime service), made on first
// use.

class GameManager {
  public:
    static GameManager& Instance();

    /// A one-level truck trial is pending: set by the truck selection, read and cleared by
    /// the level-outcome flow.
    bool testTruckUsed = false;
};
