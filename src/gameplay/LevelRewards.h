#pragma once
// What the level in play pays and opens: its coins, its stars, the next level, and the one
// place of the level scene that decides when the saved game is written. Every change goes
// through PlayerProgress, which saves it as it is made; nothing here keeps an earning in
// memory only.
#include <functional>
#include <vector>

#include "gameplay/LevelStars.h"

class LevelRewards {
  public:
    LevelRewards() = default;
    /// Level `level` of mode `mode` (of `levelCount` levels) paying `coins` for a win.
    LevelRewards(int mode, int level, int levelCount, int coins);

    /// Brings the saved level index and open-level counters inside the level lists
    /// (`levelCounts[m]` levels in mode m) before anything is taken from them; saved when
    /// corrected.
    static void FitToLevels(const std::vector<int>& levelCounts);

    /// Rates the win: `seconds` driven against the level's `parSeconds` (0 for none), the rig
    /// `offMetres` and `offDegrees` off the bay. The stars are 0 until rated.
    void Rate(float seconds, float parSeconds, float offMetres, float offDegrees);
    const StarRating& rating() const { return rating_; }

    /// The win is paid: its coins, its stars kept when they beat the level's best and, when it
    /// was the highest open level, the next one opened; one save. A replay pays its coins
    /// again and opens nothing new.
    void PayWin();
    /// A completed double-coins video: the win's coins once more (twice the reward in all),
    /// saved. Each completed video pays once.
    void PayDoubleCoins() const;
    /// The double-coins button: a rewarded video (asked for without a readiness check) pays
    /// once more, then `paid` runs. The pay does not depend on the scene still being there.
    void DoubleCoinsByVideo(std::function<void()> paid) const;
    /// The unlock button: a completed mediated video (none ready: a toast) opens one more
    /// level of the mode, then `opened` runs.
    void UnlockNextByVideo(std::function<void()> opened) const;

    /// Whether this is the mode's last level (no next one to play).
    bool IsLastLevel() const { return level_ >= levelCount_ - 1; }
    /// Whether a video may open one more level: not after the mode's last level, not once
    /// every level of the mode is open.
    bool CanUnlockNext() const;
    /// Opens one more level of the mode (saved); false when every level is open already.
    bool UnlockNext() const;
    /// "Next": the saved level moves on to the next one (at most the last), saved.
    void Advance() const;

    int coins() const { return coins_; }
    int mode() const { return mode_; }

  private:
    int mode_ = 0;
    int level_ = 0;
    int levelCount_ = 0;
    int coins_ = 0;
    StarRating rating_;
};
