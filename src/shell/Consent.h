#pragma once
// The consent screen: asks once for the player's consent and remembers a yes in the preference
// store ("CONSENT_GIVEN" = 1), so later launches go straight on to the next scene.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

class Consent : public hr::Component {
  public:
    /// The preference key of the answer.
    static constexpr const char* CONSENT_KEY = "CONSENT_GIVEN";

    std::string privacyLink;
    std::string nextSceneName = "SplashScreen";
    /// The dialog, hidden until it is needed.
    hr::Handle<hr::GameObject> consentDialog;

    /// true stores "CONSENT_GIVEN" = 1 and writes the store to disk; false stores nothing.
    void GiveConsent(bool consentValue);
    void LoadNextScene();
    void OpenPrivacyLink();

  protected:
    void Start() override;

  private:
    hr::Routine CheckConsent();
};
