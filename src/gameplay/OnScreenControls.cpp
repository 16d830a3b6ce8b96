/*
 * Shows the panel of the saved steering kind when the scene starts. Start passes the saved value
 * as a plain int through Pick, where a number outside 0 to 2 leaves `scheme` as it was. The result
 * drives both the panels and the log line.
 */
#include "gameplay/OnScreenControls.h"

#include "data/GameDataManager.h"
#include "platform/core/Log.h"

GameSettings::SteeringControlsType OnScreenControls::Pick(
    int saved, GameSettings::SteeringControlsType fallback) {
    switch (saved) {
        case 0:
            return GameSettings::SteeringControlsType::TOUCH;
        case 1:
            return GameSettings::SteeringControlsType::TILT;
        case 2:
            return GameSettings::SteeringControlsType::STEER;
        default:
            return fallback;
    }
}

void OnScreenControls::Start() {
    const int saved =
        static_cast<int>(GameDataManager::Instance().gameData.gameSettings.steeringControls);
    scheme = Pick(saved, scheme);
    using Kind = GameSettings::SteeringControlsType;
    // Each panel is set on or off explicitly, so it does not matter which ones the scene had
    // visible.
    if (touchControls) touchControls->SetActive(scheme == Kind::TOUCH);
    if (tiltControls) tiltControls->SetActive(scheme == Kind::TILT);
    if (steerControls) steerControls->SetActive(scheme == Kind::STEER);
    // Indexed by the enum's numeric value, so the names have to keep the enum's order.
    static const char* names[] = {"TOUCH", "TILT", "STEER"};
    hr::Log::Info(std::string("Controls: ") + names[static_cast<int>(scheme)]);
}
