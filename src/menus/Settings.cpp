/*
 * Connects the settings widgets to the live settings record, which Saved() hands out by reference.
 * Opening the panel runs UpdateUI, which copies the record to the widgets and applies the volume
 * and text size; the widget handlers go the other way and change the record. Those changes stay in
 * memory until SaveSettings is called.
 */
#include "menus/Settings.h"

#include <algorithm>
#include <cstdio>

#include "data/GameDataManager.h"
#include "data/PlayerProgress.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/locale/Catalogue.h"
#include "platform/ui/TextScale.h"

namespace {
// A reference, not a copy: assigning through it changes the live game data directly.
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
    // Set without a notification, so that showing the saved value does not run the slider's own
    // change handler.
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
    ShowLanguageChoice();
}

void Settings::ShowLanguageChoice() {
    if (!languageText) return;
    const hr::Catalogue& catalogue = hr::Catalogue::Get();
    const hr::TextArgs name = {{"name", catalogue.NameOf(catalogue.language())}};
    // An empty language code means the system's choice. The name shown is that of the language in
    // use, so the label names it in both cases.
    hr::SetText(*languageText,
                Saved().language.empty() ? "settings.languageSystem" : "settings.languageChosen",
                name);
}

void Settings::NextLanguage() {
    const std::vector<std::string_view>& codes = hr::Catalogue::Languages();
    const std::string& now = Saved().language;
    const auto at = std::find(codes.begin(), codes.end(), now);
    // The system's, then each shipped language in turn (an unknown saved code starts over).
    std::string next;
    // With codes {a, b, c}, the empty code leads to a, a to b, and c back to the empty code. The
    // test of at + 1 keeps the last entry from reading past the end, and an unknown code leaves
    // `next` empty.
    if (now.empty())
        next = codes.front();
    else if (at != codes.end() && at + 1 != codes.end())
        next = *(at + 1);
    ChooseLanguage(next);
    ShowLanguageChoice();
}

bool Settings::ChooseLanguage(const std::string& code) {
    // The empty code passes because it stands for the system's language. The check comes before
    // the record is touched, so a refused code changes nothing.
    if (!code.empty() && !hr::Catalogue::Ships(code)) return false;
    GameDataManager& manager = GameDataManager::Instance();
    manager.gameData.gameSettings.language = code;
    // Called after the record is updated, since it takes no code of its own.
    manager.ShowLanguage();
    hr::Log::Info("Settings: language " + (code.empty() ? std::string("of the system") : code));
    return true;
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
    // The save comes first; what follows only builds a log line from the same live record.
    PlayerProgress::Save();
    const GameSettings& s = Saved();
    static const char* kinds[] = {"TOUCH", "TILT", "STEER"};
    const int kind = static_cast<int>(s.steeringControls);
    char volume[16];
    std::snprintf(volume, sizeof volume, "%.2f", static_cast<double>(s.masterVolume));
    std::string line = "Settings: saved volume ";
    line += volume;
    line += ", steering ";
    // The names are looked up by the enum's number, so their order has to match it. A value
    // outside 0 to 2 is logged as a number instead of reading past the table.
    line += kind >= 0 && kind < 3 ? kinds[kind] : std::to_string(kind);
    line += ", text size ";
    line += std::to_string(s.textScale);
    line += "%";
    hr::Log::Info(line);
}

void Settings::OnEnable() {
    UpdateUI();
}
