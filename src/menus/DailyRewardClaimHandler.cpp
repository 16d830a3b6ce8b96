/*
 * Carries out a claimed prize in order: the panel opens, the prize record is looked up, coins are
 * added, the text is filled in, trucks are unlocked and the message is sent. Saved data is changed
 * through `PlayerProgress`, and a truck unlock works on a copy of the list that is written back
 * whole.
 */
#include "menus/DailyRewardClaimHandler.h"

#include <optional>

#include "data/PlayerProgress.h"
#include "menus/PlayerSelection.h"
#include "platform/core/Log.h"
#include "platform/core/MessageReceiver.h"
#include "platform/locale/Catalogue.h"

void DailyRewardClaimHandler::UnlockSavedTruck(size_t index) {
    std::optional<std::vector<PlayerSaveableData>> players = PlayerProgress::Data().playersData;
    // With an empty catalogue nothing can be rebuilt, and the saved list is used as it is.
    if (!trucks.empty() && (!players || players->size() != trucks.size())) {
        // The garage has never been opened, or not since the catalogue changed: the list is
        // made as its visit would make it, so the truck the reward text names is owned.
        std::vector<PlayerInfo> catalogue = trucks;
        if (players) PlayerSelection::KeepOwnedTrucks(catalogue, *players);
        players = PlayerSelection::SaveableData(catalogue);
    }
    // Index 2 needs at least three saved trucks; with fewer, nothing is written.
    if (!players || players->size() <= index) {
        hr::Log::Info("Daily reward: no saved truck " + std::to_string(index + 1) +
                      " to unlock yet");
        return;
    }
    (*players)[index].isLocked = false;
    // The list is moved into the saved data, so `players` must not be used after this call.
    PlayerProgress::Change([&players](GameData& d) { d.playersData = std::move(players); });
}

void DailyRewardClaimHandler::ShowReward(hr::Text& text, const hr::DailyPrize& prize) {
    hr::SetText(text, "daily.youGot",
                {hr::TextArg::Key("prize", prize.unit), {"count", prize.amount}});
}

void DailyRewardClaimHandler::OnPrizeClaimed(int day) {
    if (rewardPanel) rewardPanel->SetActive(true);
    hr::Log::Info("Day is " + std::to_string(day));
    const hr::DailyPrize* prize = dailyReward ? dailyReward->Prize(day) : nullptr;
    // Without a record the claim ends here: no coins, truck or message, though the panel is
    // already showing.
    if (!prize) {
        hr::Log::Error("Daily reward: there is no prize record for day " + std::to_string(day));
        return;
    }
    if (rewardImage) rewardImage->sprite = prize->picture;
    if (prize->amount >= 1) PlayerProgress::AddCoins(prize->amount);
    if (rewardText) ShowReward(*rewardText, *prize);
    // List indices are 0-based: 1 is the second truck, 2 the third.
    if (day == 3) UnlockSavedTruck(1);
    if (day == 5) UnlockSavedTruck(2);
    // Sent last, so that a receiver reading the progress finds the coins and trucks already added.
    if (messageTarget && !messageName.empty()) hr::SendMessage(*messageTarget, messageName);
}
