/*
 * Works out which prize a calendar date offers, records claims in the preference store and draws
 * the result on the panel. OfferFor holds the date rules and touches no stored state; CurrentOffer
 * and Refresh feed it from SavedState and Calendar. Claim writes the store first, then redraws and
 * raises the event, while Update redraws when the date changes.
 */
#include "platform/dailyreward/DailyReward.h"

#include "platform/core/Log.h"
#include "platform/device/Calendar.h"
#include "platform/device/PlayerPrefs.h"
#include "platform/locale/Catalogue.h"

namespace hr {

DailyReward::Offer DailyReward::OfferFor(const State& state, int today, int cycleLength) {
    // Without this exit an empty prize list would reach the first-claim case below and offer day
    // 1.
    if (cycleLength <= 0) return {false, 1};
    const int last =
        state.lastClaimedDay >= 1 && state.lastClaimedDay <= cycleLength ? state.lastClaimedDay : 0;
    if (!state.lastClaimDate || last == 0) return {true, 1};
    // The remainder wraps the cycle: with 7 prizes, day 3 leads to 4 and day 7 to 7 % 7 + 1 = 1.
    const int following = last % cycleLength + 1;
    const int date = *state.lastClaimDate;
    // Covers a second try on the same day as well as a date set back; both keep the run, so the
    // following day is still named.
    if (today <= date) return {false, following};
    if (today == date + 1) return {true, following};
    return {true, 1};
}

DailyReward::State DailyReward::SavedState() const {
    State s;
    const std::string dateKey = prefsKey + ".lastClaimDate";
    // The date stays unset until a first claim, so day number 0 is not mistaken for "never
    // claimed".
    if (PlayerPrefs::HasKey(dateKey)) s.lastClaimDate = PlayerPrefs::GetInt(dateKey, 0);
    s.lastClaimedDay = PlayerPrefs::GetInt(prefsKey + ".lastClaimedDay", 0);
    return s;
}

DailyReward::Offer DailyReward::CurrentOffer() const {
    return OfferFor(SavedState(), Calendar::Today(), static_cast<int>(prizes.size()));
}

const DailyPrize* DailyReward::Prize(int day) const {
    if (day < 1 || day > static_cast<int>(prizes.size())) return nullptr;
    return &prizes[static_cast<size_t>(day - 1)];
}

void DailyReward::Claim() {
    if (prizes.empty()) {
        Log::Error("Daily reward: there are no prizes to claim");
        return;
    }
    const int today = Calendar::Today();
    const Offer offer = CurrentOffer();
    if (!offer.claimable) {
        Log::Info("Daily reward: today's prize is already claimed; day " +
                  std::to_string(offer.day) + " comes after " + Calendar::DateText(today));
        return;
    }
    // The claim is recorded before anything is paid, so it cannot be claimed twice.
    PlayerPrefs::SetInt(prefsKey + ".lastClaimDate", today);
    PlayerPrefs::SetInt(prefsKey + ".lastClaimedDay", offer.day);
    PlayerPrefs::Save();
    Log::Info("Daily reward: day " + std::to_string(offer.day) + " claimed on " +
              Calendar::DateText(today));
    // Refresh reads the claim back from the store, so it must come after the writes above.
    // Handlers of the event then find the panel already up to date.
    Refresh();
    onClaim.Invoke(offer.day);
}

void DailyReward::Refresh() {
    shownDate_ = Calendar::Today();
    const State state = SavedState();
    const Offer offer = OfferFor(state, shownDate_, static_cast<int>(prizes.size()));
    // Days claimed in the current run: before today's day when it is claimable, else up to
    // the last claim.
    const int claimedThrough = offer.claimable ? offer.day - 1 : state.lastClaimedDay;
    for (size_t i = 0; i < cards.size(); ++i) {
        const DailyRewardCard& c = cards[i];
        const int day = static_cast<int>(i) + 1;
        const DailyPrize* prize = Prize(day);
        // Cards beyond the prize list are hidden and their other parts left alone.
        if (c.card) c.card->SetActive(prize != nullptr);
        if (!prize) continue;
        if (c.dayText) SetText(*c.dayText, "daily.day", {{"day", day}});
        // A prize's unit is a catalogue entry that may show its amount ("{count} Coins").
        if (c.prizeText) SetText(*c.prizeText, prize->unit, {{"count", prize->amount}});
        if (c.picture) c.picture->sprite = prize->picture;
        // After day 7 of 7 is claimed, the offer already names day 1, but claimedThrough is 7 and
        // all seven marks stay. On the next date day 1 becomes claimable, claimedThrough drops to
        // 0 and the marks clear.
        if (c.claimedMark) c.claimedMark->SetActive(day <= claimedThrough);
        if (c.todayMark) c.todayMark->SetActive(offer.claimable && day == offer.day);
    }
    if (claimButton) claimButton->interactable = offer.claimable && !prizes.empty();
    // The order matters: an empty list is also not claimable, so it is tested first. The last case
    // is left for a saved claim date later than today.
    if (statusText) {
        if (prizes.empty())
            SetText(*statusText, "daily.noPrizes");
        else if (offer.claimable)
            SetText(*statusText, "daily.claimToday", {{"day", offer.day}});
        else if (state.lastClaimDate && *state.lastClaimDate == shownDate_)
            SetText(*statusText, "daily.comeBackTomorrow", {{"day", offer.day}});
        else
            SetText(*statusText, "daily.comesLater", {{"day", offer.day}});
    }
}

void DailyReward::OnEnable() {
    Refresh();
}

void DailyReward::Update() {
    // Compares for any difference, not just a later date, so setting the device's date back
    // redraws the panel too.
    if (Calendar::Today() != shownDate_) Refresh();
}

}  // namespace hr
