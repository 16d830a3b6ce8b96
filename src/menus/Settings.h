#pragma once
// The settings panel: the master volume (slider), the trucks' steering kind (three toggles)
// and the text size (a button that steps through 100, 125 and 150 %), kept in the saved game's
// settings. The toggles and the slider change the live
// record only; SaveSettings writes it. The level scene applies the steering kind when it
// starts; the volume reaches every sound at once.
#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"

class Settings : public hr::Component {
  public:
    hr::Handle<hr::Slider> masterVolume;
    hr::Handle<hr::Toggle> mobileTouchSteer;     ///< steering kind TOUCH
    hr::Handle<hr::Toggle> mobileTiltSteer;      ///< steering kind TILT
    hr::Handle<hr::Toggle> mobileSteeringSteer;  ///< steering kind STEER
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
    /// Bound to the text-size button: the next size (after 150 % back to 100 %), at once on
    /// every text.
    void NextTextSize();
    /// Bound to the panel's save button: writes the saved game.
    void SaveSettings();

  protected:
    void OnEnable() override;
};
