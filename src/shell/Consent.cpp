/*
 * Decides at the start whether the consent dialog is needed: a stored yes goes straight to the
 * next scene, anything else shows the dialog, whose buttons call the public methods.
 */
#include "shell/Consent.h"

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/device/PlayerPrefs.h"

void Consent::Start() {
    StartRoutine(CheckConsent());
}

hr::Routine Consent::CheckConsent() {
    co_await hr::WaitForSeconds(0.1);
    if (hr::PlayerPrefs::HasKey(CONSENT_KEY) && hr::PlayerPrefs::GetInt(CONSENT_KEY) == 1) {
        hr::Log::Info("Consent: given on an earlier launch");
        // Stores the same answer again, so an earlier yes and a fresh one take the same path.
        GiveConsent(true);
        LoadNextScene();
        co_return;
    }
    hr::Log::Info("Consent: the dialog is shown");
    if (consentDialog) consentDialog->SetActive(true);
}

void Consent::GiveConsent(bool consentValue) {
    // A refusal leaves the store untouched.
    if (!consentValue) return;
    hr::PlayerPrefs::SetInt(CONSENT_KEY, 1);
    // The message appears only when the write to disk succeeded.
    if (hr::PlayerPrefs::Save()) hr::Log::Info("Consent: given and stored");
}

void Consent::LoadNextScene() {
    hr::Runtime::Get().LoadScene(nextSceneName);
}

void Consent::OpenPrivacyLink() {
    hr::Device::OpenURL(privacyLink);
}
