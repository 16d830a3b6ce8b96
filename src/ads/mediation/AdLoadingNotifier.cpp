/*
 * Puts a timed notice over the game and can ask for an interstitial once it ends. OnEnable makes
 * sure there is a hidden panel, and both public calls go through StartNotice, which shows the
 * panel and leaves the wait to a coroutine. That coroutine hides the panel first and makes the
 * request afterwards.
 */
#include "ads/mediation/AdLoadingNotifier.h"

#include "ads/mediation/MediationManager.h"
#include "ads/service/TovrinAds.h"
#include "platform/core/Runtime.h"
#include "platform/locale/Catalogue.h"
#include "platform/ui/InputRouting.h"
#include "platform/ui/Widgets.h"

void AdLoadingNotifier::OnEnable() {
    // A scene may hand over its own panel; otherwise the notifier makes one, hidden.
    if (panelMade_ || adLoadingPanel) return;
    // Set once and not cleared again, so enabling the notifier a second time does not build
    // another panel.
    panelMade_ = true;
    hr::GameObject& panel = gameObject().CreateChild("AdLoadingPanel");
    panel.AddComponent<hr::Canvas>().sortingOrder = 50;  // over the screens it notifies on
    panel.AddComponent<hr::ModalScreen>();
    hr::Image& shade = panel.AddComponent<hr::Image>();
    shade.color = hr::Color{0, 0, 0, 0.8f};
    hr::Text& label = panel.CreateChild("Text").AddComponent<hr::Text>();
    // The setting names the notice's catalogue entry.
    hr::SetText(label, runtime().settings().Get<std::string>("AdLoadingNotifier.panelText", ""));
    panel.SetActive(false);
    adLoadingPanel = &panel;
}

void AdLoadingNotifier::ShowAdLoadingPanelWithAd(float duration, bool isTimeScaleIndependent) {
    StartNotice(duration, isTimeScaleIndependent, true);
}

void AdLoadingNotifier::ShowAdLoadingPanel(float duration, bool isTimeScaleIndependent) {
    StartNotice(duration, isTimeScaleIndependent, false);
}

void AdLoadingNotifier::StartNotice(float duration, bool isTimeScaleIndependent, bool showAd) {
    // With ads switched off the call ends here, so no panel appears and ShowAdLoadingPanelWithAd
    // requests nothing either.
    if (TovrinStudio::TovrinAds::Instance().stopShowingAds || !adLoadingPanel) return;
    adLoadingPanel->SetActive(true);
    StartRoutine(HideAdLoadingPanelAfterDelay(duration, isTimeScaleIndependent, showAd));
}

hr::Routine AdLoadingNotifier::HideAdLoadingPanelAfterDelay(float duration,
                                                            bool isTimeScaleIndependent,
                                                            bool showAd) {
    if (isTimeScaleIndependent)
        co_await hr::WaitForSecondsRealtime(duration);
    else
        co_await hr::WaitForSeconds(duration);
    // The handle is tested again because the panel may have gone during the wait; the request
    // below does not depend on it.
    if (adLoadingPanel) adLoadingPanel->SetActive(false);
    if (showAd) TovrinStudio::MediationManager::Instance().ShowInterstitial();
}
