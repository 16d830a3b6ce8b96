#pragma once
// Run-wide game state that is never saved. One per runtime (a runtime service), made on first
// use.

class GameManager {
  public:
    static GameManager& Instance();

    /// A one-level truck trial is pending: set by the truck selection's trial, read and cleared
    /// by the level-complete screen's "Next", and cleared when the garage is entered again (a
    /// trial left some other way is over).
    bool testTruckUsed = false;
};
