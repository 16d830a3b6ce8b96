#include "menus/DrivingKeys.h"

void DrivingKeys::Rebind(hr::DrivingAction action) {
    hr::KeyBindings::Get().Listen(action);
}

void DrivingKeys::ResetKeys() {
    hr::KeyBindings::Get().ResetToDefaults();
}

std::string DrivingKeys::RowText(hr::DrivingAction action) {
    const hr::KeyBindings& keys = hr::KeyBindings::Get();
    return keys.Listening() == action ? "Press a key" : keys.KeyFor(action);
}

void DrivingKeys::Update() {
    for (int i = 0; i < hr::kDrivingActions; ++i) {
        const hr::Handle<hr::Text>& text = keyTexts[static_cast<size_t>(i)];
        if (text) text->text = RowText(static_cast<hr::DrivingAction>(i));
    }
}

void DrivingKeys::OnDisable() {
    hr::KeyBindings::Get().StopListening();
}
