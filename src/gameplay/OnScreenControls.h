#pragma once
// The truck's on-screen controls: one panel per steering kind (TOUCH pedals and arrows, TILT
// pedals, STEER pedals and a wheel). When the controls start, the saved `steeringControls`
// picks the panel shown; a value that names no kind leaves the default (TOUCH).
#include "data/GameSettings.h"
#include "platform/core/Component.h"

class OnScreenControls : public hr::Component {
  public:
    hr::Handle<hr::GameObject> touchControls, tiltControls, steerControls;
    /// The kind shown.
    GameSettings::SteeringControlsType scheme = GameSettings::SteeringControlsType::TOUCH;

    /// The kind a saved value picks: 0 TOUCH, 1 TILT, 2 STEER, anything else `fallback`.
    static GameSettings::SteeringControlsType Pick(int saved,
                                                   GameSettings::SteeringControlsType fallback);

  protected:
    void Start() override;
};
