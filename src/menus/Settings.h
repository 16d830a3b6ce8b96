#pragma once
// The settings panel: the master volume (slider), the trucks' steering kind (three toggles)
// the language (a button that steps through the system's and each shipped one) and the text
// size (a button that steps through 100, 125 and 150 %), kept in the saved game's settings.
// The widgets change the live record only; SaveSettings writes it. The level scene applies the
// steering kind when it starts; the volume, the language and the text size reach the game at
// once.
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"

class Settings : public hr::Component {
  public:
    hr::Handle<hr::Slider> masterVolume;
    hr::Handle<hr::Toggle> mobileTouchSteer;     ///< steering kind TOUCH
    hr::Handle<hr::Toggle> mobileTiltSteer;      ///< steering kind TILT
    hr::Handle<hr::Toggle> mobileSteeringSteer;  ///< steering kind STEER
    hr::Handle<hr::Text> languageText;           ///< the language button's label
    /// The text-size button's label: the size chosen.
    hr::Handle<hr::Text> textSizeLabel;

    /// The slider shows the saved volume, which becomes the listener volume; the toggle of
    /// the saved steering kind is switched on (the scene's toggle group switches the others
    /// off).
    void UpdateUI();
    /// Bound to the slider: the saved volume and the listener volume follow it.
    void SetMasterVolFromSlider();
    void ToggleTouchControl();
    void ToggleTiltControl();
    void ToggleSteeringControl();
    /// Bound to the language button: the next language, after the last the system's again.
    void NextLanguage();
    /// Bound to the text-size button: the next size (after 150 % back to 100 %), at once on
    /// every text.
    void NextTextSize();
    /// Bound to the panel's save button: writes the saved game.
    void SaveSettings();
    /// Makes `code` (a shipped language, or "" for the system's) the live record's language
    /// and shows it; false, and nothing changes, for a code the game lacks.
    static bool ChooseLanguage(const std::string& code);

  protected:
    void OnEnable() override;

  private:
    void ShowLanguageChoice();
};
