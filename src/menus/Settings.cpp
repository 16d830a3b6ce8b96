#include "menus/Settings.h"

#include <cstdio>

#include "data/GameDataManager.h"
#include "data/PlayerProgress.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/locale/Catalogue.h"
#include "platform/ui/TextScale.h"

namespace {
GameSettings& Saved() {
    return GameDataManager::Instance().gameData.gameSettings;
}
}  // namespace

namespace {
// The saved text size on every text, and on the button's label.
void ShowTextSize(const hr::Handle<hr::Text>& label) {
    hr::TextScale::Get().SetPercent(Saved().textScale);
    if (label) hr::SetText(*label, "settings.textSize", {{"percent", Saved().textScale}});
}
}  // namespace

void Settings::UpdateUI() {
    const GameSettings& s = Saved();
    ShowTextSize(textSizeLabel);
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

void Settings::NextTextSize() {
    Saved().textScale = hr::TextScale::Next(Saved().textScale);
    ShowTextSize(textSizeLabel);
}

void Settings::SaveSettings() {
    PlayerProgress::Save();
    const GameSettings& s = Saved();
    static const char* kinds[] = {"TOUCH", "TILT", "STEER"};
    const int kind = static_cast<int>(s.steeringControls);
    char volume[16];
    std::snprintf(volume, sizeof volume, "%.2f", static_cast<double>(s.masterVolume));
    std::string line = "Settings: saved volume ";
    line += volume;
    line += ", steering ";
    line += kind >= 0 && kind < 3 ? kinds[kind] : std::to_string(kind);
    line += ", text size ";
    line += std::to_string(s.textScale);
    line += "%";
    hr::Log::Info(line);
}

void Settings::OnEnable() {
    UpdateUI();
}
