/*
 * Polls the back key on each update and decides whether a press closes a panel or runs the
 * screen's own action.
 */
#include "shell/BackKeyHandler.h"

#include "platform/device/Device.h"
#include "shell/Toaster.h"

namespace {
bool ToasterDialogOpen() {
    return Toaster::Instance && Toaster::Instance->dialog &&
           Toaster::Instance->dialog->activeInHierarchy();
}
}  // namespace

const BackKeyHandler::Panel* BackKeyHandler::Topmost() const {
    const Panel* top = nullptr;
    for (const Panel& p : panels)
        if (p.object && p.object->activeInHierarchy() &&
            (!top || p.object->SiblingIndex() > top->object->SiblingIndex()))
            top = &p;
    return top;
}

bool BackKeyHandler::AnyOpen() const {
    return ToasterDialogOpen() || Topmost();
}

bool BackKeyHandler::CloseTopmost() {
    if (ToasterDialogOpen()) {
        Toaster::Instance->CloseDialog();
        return true;
    }
    const Panel* top = Topmost();
    if (!top) return false;
    if (top->close)
        top->close();
    else
        top->object->SetActive(false);
    return true;
}

void BackKeyHandler::Update() {
    if (!hr::Device::GetKey(hr::KeyCode::Escape)) {
        // Only releasing the key ends a press and lets the next one act.
        pressSpent_ = false;
        return;
    }
    if (loadingScreen && loadingScreen->activeInHierarchy()) return;
    // Closing needs the moment of the press, so holding the key does not close one panel after
    // another.
    if (hr::Device::GetKeyDown(hr::KeyCode::Escape) && CloseTopmost()) {
        pressSpent_ = true;
        return;
    }
    // Without pressSpent_, the press that closed the last panel would run onBack on the next
    // update. If onBack opens a listed panel, AnyOpen stops the repeats.
    if (pressSpent_ || AnyOpen()) return;
    if (onBack) onBack();
}
