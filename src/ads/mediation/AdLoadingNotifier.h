#pragma once
// The notice that precedes every interstitial: a full-screen "loading ad" panel shown for one
// or two seconds, after which the interstitial is requested from MediationManager. It owns its
// panel (an object named "AdLoadingPanel" made under it unless a scene set one), so the notice
// exists from the first scene on.
#include "ads/PersistentSingleton.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

class AdLoadingNotifier : public TovrinStudio::PersistentSingleton<AdLoadingNotifier> {
  public:
    /// The panel's object; may be missing (then no notice and no interstitial request).
    hr::Handle<hr::GameObject> adLoadingPanel;

    /// Shows the panel for `duration` seconds (real time when `isTimeScaleIndependent`,
    /// game time otherwise), then asks MediationManager for an interstitial.
    void ShowAdLoadingPanelWithAd(float duration, bool isTimeScaleIndependent);
    /// The same notice without the interstitial request.
    void ShowAdLoadingPanel(float duration, bool isTimeScaleIndependent);

  protected:
    void OnEnable() override;

  private:
    void StartNotice(float duration, bool isTimeScaleIndependent, bool showAd);
    hr::Routine HideAdLoadingPanelAfterDelay(float duration, bool isTimeScaleIndependent,
                                             bool showAd);
    bool panelMade_ = false;
};
