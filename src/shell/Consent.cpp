#include "shell/Consent.h"

#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/device/PlayerPrefs.h"

void Consent::Start() {
    StartRoutine(CheckConsent());
}

hr::Routine Consent::CheckConsent() {
    co_await hr::WaitForSeconds(0.1);
    if (hr::PlayerPrefs::HasKey(CONSENT_KEY) && hr::PlayerPrefs::GetInt(CONSENT_KEY) == 1) {
        GiveConsent(true);
        LoadNextScene();
        co_return;
    }
    if (consentDialog) consentDialog->SetActive(true);
}

void Consent::GiveConsent(bool consentValue) {
    if (!consentValue) return;
    hr::PlayerPrefs::SetInt(CONSENT_KEY, 1);
    hr::PlayerPrefs::Save();
}

void Consent::LoadNextScene() {
    hr::Runtime::Get().LoadScene(nextSceneName);
}

void Consent::OpenPrivacyLink() {
    hr::Device::OpenURL(privacyLink);
}
