#include "scenes/StartupScene.h"

#include "names/StartupNames.h"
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
    hr::GameObject& canvas = ui::Canvas(scene, StartupNames::ConsentCanvas);
    auto& consent = canvas.AddComponent<Consent>();
    consent.privacyLink = s.Get<std::string>("Consent.privacyLink", "");
    consent.nextSceneName = s.Get<std::string>("Consent.nextSceneName", "Splash");

    hr::GameObject& dialog =
        ui::Modal(ui::Panel(canvas, StartupNames::ConsentDialog, "ConsentPanel"));
    ui::Label(dialog, StartupNames::Title, s.Get<std::string>("Consent.title", ""));
    ui::Label(dialog, StartupNames::Message, s.Get<std::string>("Consent.message", ""));
    hr::Handle<Consent> c(&consent);
    ui::Button(dialog, StartupNames::AcceptBtn, "consent.accept", [c] {
        if (!c) return;
        c->GiveConsent(true);
        c->LoadNextScene();
    });
    ui::Button(dialog, StartupNames::DeclineBtn, "consent.decline", [c] {
        if (!c) return;
        c->GiveConsent(false);
        c->LoadNextScene();
    });
    ui::Button(dialog, StartupNames::PrivacyBtn, "consent.privacy", [c] {
        if (c) c->OpenPrivacyLink();
    });
    consent.consentDialog = &dialog;
    dialog.SetActive(false);
}
