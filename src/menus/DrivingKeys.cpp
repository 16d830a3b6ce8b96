/*
 * Passes the panel's requests to the shared key bindings and keeps no state of its own about them.
 * `Update` rewrites each row every frame from `RowText`, so a new key, a reset or a started wait
 * shows without any notification.
 */
#include "menus/DrivingKeys.h"

#include "platform/locale/Catalogue.h"

void DrivingKeys::Rebind(hr::DrivingAction action) {
    hr::KeyBindings::Get().Listen(action);
}

void DrivingKeys::ResetKeys() {
    hr::KeyBindings::Get().ResetToDefaults();
}

std::string DrivingKeys::RowText(hr::DrivingAction action) {
    const hr::KeyBindings& keys = hr::KeyBindings::Get();
    // A key's own name (the window's) is shown as it is.
    return keys.Listening() == action ? hr::Tr("keys.pressAKey") : keys.KeyFor(action);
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
