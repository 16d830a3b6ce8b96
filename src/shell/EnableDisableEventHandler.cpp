/*
 * Passes the component's enable and disable callbacks on to two events.
 */
#include "shell/EnableDisableEventHandler.h"

void EnableDisableEventHandler::OnEnable() {
    onEnable.Invoke();
}

void EnableDisableEventHandler::OnDisable() {
    onDisable.Invoke();
}
