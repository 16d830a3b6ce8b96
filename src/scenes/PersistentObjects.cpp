/*
 * Builds the object trees that outlive a scene change. Each builder creates a root object,
 * attaches the component that runs it, makes the widgets through the ui helpers and stores
 * pointers to them in the component, which is how it reaches them later. Panels made here are
 * switched off once they are complete. Flags and texts come from the runtime settings, with the
 * defaults written here. BuildCloudServices alone looks for an existing instance before it creates
 * anything.
 */
#include "scenes/PersistentObjects.h"

#include "ads/mediation/AdLoadingNotifier.h"
#include "ads/mediation/MediationManager.h"
#include "ads/service/ExtraBannerAd.h"
#include "ads/service/TovrinAds.h"
#include "analytics/AttributionAnalytics.h"
#include "analytics/CloudServicesManager.h"
#include "platform/assets/Assets.h"
#include "platform/core/Runtime.h"
#include "platform/tween/TweenAnimation.h"
#include "scenes/UiBuilder.h"
#include "shell/CheckInternetConnection.h"
#include "shell/ScreenFader.h"
#include "shell/Toaster.h"

namespace {

// The appear animation of a panel: it scales up from nothing, and once it has been played
// back to nothing the panel is hidden.
void AppearAnimation(hr::GameObject& panel, double seconds, hr::Ease ease) {
    auto& anim = panel.AddComponent<hr::TweenAnimation>();
    anim.animationType = hr::TweenAnimationType::Scale;
    anim.from = 0;
    anim.to = 1;
    anim.duration = seconds;
    anim.ease = ease;
    // The listener outlives this call, so it holds a handle and tests it instead of keeping the
    // reference.
    hr::Handle<hr::GameObject> target(&panel);
    // Hiding waits for the rewind to finish; switching the panel off earlier would cut the
    // shrinking short.
    anim.onRewind.AddListener([target] {
        if (target) target->SetActive(false);
    });
}

}  // namespace

hr::GameObject& BuildToaster(hr::Scene& scene) {
    hr::GameObject& root = ui::Canvas(scene, "Toaster");
    auto& toaster = root.AddComponent<Toaster>();
    toaster.isPersistant = scene.runtime().settings().Get("Toaster.isPersistant", true);

    hr::GameObject& toast = ui::Panel(root, "Toast", "ToastPanel");
    // OutBack overshoots, so the toast grows a little past full size before it settles at 1. The
    // dialog's OutQuad below slows into 1 without overshooting.
    AppearAnimation(toast, 0.25, hr::Ease::OutBack);
    toaster.toastObj = &toast;
    // The icon and text start empty: an empty key makes Label bind no catalogue text, which leaves
    // both free for the toaster to fill.
    toaster.toastIcon = &ui::Picture(toast, "ToastIcon", "");
    toaster.toastText = &ui::Label(toast, "ToastText", "");
    toaster.infoIcon = hr::Assets::GetSprite("IconInfo");
    toaster.successIcon = hr::Assets::GetSprite("IconSuccess");
    toaster.warningIcon = hr::Assets::GetSprite("IconWarning");
    toaster.errorIcon = hr::Assets::GetSprite("IconError");
    toaster.questionIcon = hr::Assets::GetSprite("IconQuestion");
    toast.SetActive(false);

    hr::GameObject& dialog = ui::Modal(ui::Panel(root, "Dialog", "DialogPanel"));
    AppearAnimation(dialog, 0.2, hr::Ease::OutQuad);
    toaster.dialog = &dialog;
    toaster.dialogTitle = &ui::Label(dialog, "DialogTitle", "");
    toaster.dialogDescription = &ui::Label(dialog, "DialogDescription", "");
    // No click handler is passed, so Button adds no listener; the toaster gets at both buttons
    // through the stored pointers.
    toaster.positiveButton = &ui::Button(dialog, "PositiveBtn", "dialog.yes");
    ui::Picture(toaster.positiveButton->gameObject(), "Sign", "SignYes");
    toaster.negativeButton = &ui::Button(dialog, "NegativeBtn", "dialog.no");
    ui::Picture(toaster.negativeButton->gameObject(), "Sign", "SignNo");
    dialog.SetActive(false);
    return root;
}

hr::GameObject& BuildScreenFader(hr::Scene& scene) {
    hr::GameObject& canvas = ui::Canvas(scene, "FaderCanvas");
    hr::GameObject& fader = canvas.CreateChild("Fader");
    auto& image = fader.AddComponent<hr::Image>();
    image.sprite = hr::Assets::GetSprite("FaderPlain");
    image.color = hr::Color::Black();
    auto& screenFader = fader.AddComponent<ScreenFader>();
    screenFader.isPersistant = scene.runtime().settings().Get("ScreenFader.isPersistant", true);
    // The caller gets the canvas, not the "Fader" child that carries the image and the
    // ScreenFader.
    return canvas;
}

hr::GameObject& BuildAdLoadingNotifier(hr::Scene& scene) {
    hr::GameObject& root = scene.CreateObject("AdLoadingNotifier");
    root.AddComponent<AdLoadingNotifier>();
    return root;
}

void BuildCloudServices(hr::Scene& scene) {
    // The search covers the whole runtime and must come before CreateObject: with a manager
    // already alive, neither a second manager nor a second attribution object is made.
    if (scene.runtime().FindObjectOfType<CloudServicesManager>()) return;
    hr::GameObject& root = scene.CreateObject("CloudServicesManager");
    root.AddComponent<CloudServicesManager>();
    root.AddComponent<AttributionAnalytics>();
}

void BuildAdServices(hr::Scene& scene) {
    // Three separate root objects, so that one service can be removed without taking the others
    // with it.
    scene.CreateObject("TovrinAds").AddComponent<TovrinStudio::TovrinAds>();
    scene.CreateObject("ExtraBannerAd").AddComponent<TovrinStudio::ExtraBannerAd>();
    scene.CreateObject("MediationManager").AddComponent<TovrinStudio::MediationManager>();
}

hr::GameObject& BuildInternetChecker(hr::Scene& scene) {
    const hr::Settings& s = scene.runtime().settings();
    hr::GameObject& root = ui::Canvas(scene, "InternetChecker");
    auto& checker = root.AddComponent<CheckInternetConnection>();
    checker.isPersistant = s.Get("CheckInternetConnection.isPersistant", true);
    checker.checkOnUpdate = s.Get("CheckInternetConnection.checkOnUpdate", false);
    checker.updateCheckIntervalInSec =
        s.Get("CheckInternetConnection.updateCheckIntervalInSec", 1.0);

    hr::GameObject& panel = ui::Modal(ui::Panel(root, "NetworkNotAvailablePanel", "OfflinePanel"));
    // The settings value is passed as a catalogue key, not as the words to show. When it is unset,
    // the label exists but has no text.
    ui::Label(panel, "Title", s.Get<std::string>("CheckInternetConnection.title", ""));
    ui::Label(panel, "Message", s.Get<std::string>("CheckInternetConnection.message", ""));
    // Both button callbacks reach the checker through this handle and do nothing once it is gone.
    hr::Handle<CheckInternetConnection> gate(&checker);
    ui::Button(panel, "RetryBtn", "offline.retry", [gate] {
        if (gate) gate->Retry();
    });
    ui::Button(panel, "QuitBtn", "offline.quit", [gate] {
        if (gate) gate->QuitGame();
    });
    checker.networkNotAvailablePanel = &panel;
    panel.SetActive(false);
    return root;
}
