#pragma once
// What the game does when a daily prize is claimed: pays the prize's coins, hands out the
// second truck on day 3 and the third on day 5, shows what was won on the reward panel and
// tells a scene object (the message target) so that coin displays refresh.
#include <string>
#include <vector>

#include "data/PlayerInfo.h"
#include "platform/core/Component.h"
#include "platform/dailyreward/DailyReward.h"
#include "platform/ui/Widgets.h"

class DailyRewardClaimHandler : public hr::Component {
  public:
    /// The calendar whose prize records are read (record d - 1 for day d).
    hr::Handle<hr::DailyReward> dailyReward;
    hr::Handle<hr::GameObject> rewardPanel;
    hr::Handle<hr::Text> rewardText;
    hr::Handle<hr::Image> rewardImage;
    /// Optional: after each claim the operation `messageName` is invoked on this object
    /// (through its MessageReceiver); a target without it is fine.
    hr::Handle<hr::GameObject> messageTarget;
    std::string messageName;
    /// The garage's truck catalogue (names and initial locks): a claim that hands out a truck
    /// before the garage saved its truck list makes the list from it first.
    std::vector<PlayerInfo> trucks;

    /// Called by the daily-reward component with the 1-based day of the claimed prize.
    void OnPrizeClaimed(int day);
    /// Shows "You got 100 Coins!" in `text`: the prize's unit is a catalogue entry that may
    /// show its amount ("{count} Coins", "the Hauler truck").
    static void ShowReward(hr::Text& text, const hr::DailyPrize& prize);

  private:
    /// The truck at `index` of the saved truck list becomes owned, and the game is saved.
    void UnlockSavedTruck(size_t index);
};
