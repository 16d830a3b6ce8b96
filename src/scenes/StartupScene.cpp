/*
 * Builds the first scene: the long-lived objects first, then the consent canvas. The Consent
 * component takes its link and next scene from the settings, and the dialog's buttons call it
 * through a handle.
 */
#include "scenes/StartupScene.h"

#include "platform/core/Runtime.h"
#include "scenes/PersistentObjects.h"
#include "scenes/UiBuilder.h"
#include "shell/Consent.h"

void BuildStartupScene(hr::Scene& scene) {
    BuildToaster(scene);
    BuildScreenFader(scene);
    BuildInternetChecker(scene);
    BuildAdServices(scene);
    BuildAdLoadingNotifier(scene);
    BuildCloudServices(scene);

    const hr::Settings& s = scene.runtime().settings();
    hr::GameObject& canvas = ui::Canvas(scene, "ConsentCanvas");
    auto& consent = canvas.AddComponent<Consent>();
    consent.privacyLink = s.Get<std::string>("Consent.privacyLink", "");
    consent.nextSceneName = s.Get<std::string>("Consent.nextSceneName", "Splash");

    hr::GameObject& dialog = ui::Modal(ui::Panel(canvas, "ConsentDialog", "ConsentPanel"));
    ui::Label(dialog, "Title", s.Get<std::string>("Consent.title", ""));
    ui::Label(dialog, "Message", s.Get<std::string>("Consent.message", ""));
    hr::Handle<Consent> c(&consent);
    ui::Button(dialog, "AcceptBtn", "consent.accept", [c] {
        // Both answers lead to the next scene; they differ only in the value given, which is
        // passed on before the scene load is asked for.
        if (!c) return;
        c->GiveConsent(true);
        c->LoadNextScene();
    });
    ui::Button(dialog, "DeclineBtn", "consent.decline", [c] {
        if (!c) return;
        c->GiveConsent(false);
        c->LoadNextScene();
    });
    ui::Button(dialog, "PrivacyBtn", "consent.privacy", [c] {
        if (c) c->OpenPrivacyLink();
    });
    consent.consentDialog = &dialog;
    // The dialog starts hidden; Consent holds the pointer needed to show it.
    dialog.SetActive(false);
}
