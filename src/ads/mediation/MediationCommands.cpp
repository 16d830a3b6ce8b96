/*
 * Registers two script commands and a dump part for the ad requests. Each command is a pair of
 * functions: the first checks the arguments and returns an error text, empty when they are fine,
 * and the second performs it. Both commands return Ok once the request is made, without waiting
 * for an ad.
 */
#include "ads/mediation/MediationCommands.h"

#include "ads/mediation/AdLoadingNotifier.h"
#include "ads/mediation/MediationManager.h"
#include "platform/core/Log.h"

void AddMediationCommands(hr::CommandRegistry& r) {
    r.Add("ad notice", {[](const hr::ScriptLine& l) -> std::string {
                            double seconds = 0;
                            // Exactly two arguments are needed: "1.5 real" passes, while "-1 real"
                            // and "1.5 fast" are turned down.
                            if (l.args.size() != 2 || !hr::ParseNumber(l.args[0], seconds) ||
                                seconds < 0 || (l.args[1] != "game" && l.args[1] != "real"))
                                return "expected SECONDS game|real";
                            return "";
                        },
                        [](hr::Runtime&, const hr::ScriptLine& l) {
                            double seconds = 0;
                            // The check keeps no result, so the number is parsed again.
                            hr::ParseNumber(l.args[0], seconds);
                            AdLoadingNotifier::Instance().ShowAdLoadingPanelWithAd(
                                static_cast<float>(seconds), l.args[1] == "real");
                            return hr::CommandResult::Ok();
                        },
                        "ad notice SECONDS game|real"});
    r.Add("ad rewarded", {[](const hr::ScriptLine& l) -> std::string {
                              return l.args.empty() ? "" : "expected no arguments";
                          },
                          [](hr::Runtime&, const hr::ScriptLine&) {
                              TovrinStudio::MediationManager::Instance().ShowRewardedAd(
                                  [] { hr::Log::Info("Reward callback ran"); });
                              return hr::CommandResult::Ok();
                          },
                          "ad rewarded"});
    r.AddDumpPart("mediation", [] {
        // Existing() is used rather than Instance(), so that taking a dump does not create a
        // manager; without one the part is null.
        auto* m = TovrinStudio::MediationManager::Existing();
        if (!m) return nlohmann::json();
        return nlohmann::json{{"removeAds", m->removeAds},
                              {"canShowAppOpenAd", m->canShowAppOpenAd},
                              {"interstitialRetryAttempt", m->interstitialRetryAttempt},
                              {"rewardedRetryAttempt", m->rewardedRetryAttempt},
                              {"rewardedReady", m->IsRewardedVideoLoaded()}};
    });
}
