#include "menus/Settings.h"

#include <cstdio>

#include "data/GameDataManager.h"
#include "data/PlayerProgress.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"

namespace {
GameSettings& Saved() {
    return GameDataManager::Instance().gameData.gameSettings;
}
}  // namespace

void Settings::UpdateUI() {
    const GameSettings& s = Saved();
    if (masterVolume) masterVolume->SetValueWithoutNotify(s.masterVolume);
    hr::AudioListener::SetVolume(s.masterVolume);
    using Kind = GameSettings::SteeringControlsType;
    hr::Handle<hr::Toggle> match;
    switch (s.steeringControls) {
        case Kind::TOUCH:
            match = mobileTouchSteer;
            break;
        case Kind::TILT:
            match = mobileTiltSteer;
            break;
        case Kind::STEER:
            match = mobileSteeringSteer;
            break;
    }
    if (match) match->SetIsOn(true);
}

void Settings::SetMasterVolFromSlider() {
    if (!masterVolume) return;
    Saved().masterVolume = masterVolume->value();
    hr::AudioListener::SetVolume(Saved().masterVolume);
}

void Settings::ToggleTouchControl() {
    Saved().steeringControls = GameSettings::SteeringControlsType::TOUCH;
}

void Settings::ToggleTiltControl() {
    Saved().steeringControls = GameSettings::SteeringControlsType::TILT;
}

void Settings::ToggleSteeringControl() {
    Saved().steeringControls = GameSettings::SteeringControlsType::STEER;
}

void Settings::SaveSettings() {
    PlayerProgress::Save();
    const GameSettings& s = Saved();
    static const char* kinds[] = {"TOUCH", "TILT", "STEER"};
    const int kind = static_cast<int>(s.steeringControls);
    char volume[16];
    std::snprintf(volume, sizeof volume, "%.2f", static_cast<double>(s.masterVolume));
    hr::Log::Info(std::string("Settings: saved volume ") + volume + ", steering " +
                  (kind >= 0 && kind < 3 ? kinds[kind] : std::to_string(kind)));
}

void Settings::OnEnable() {
    UpdateUI();
}
