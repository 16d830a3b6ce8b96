/*
 * Raises the fail-zone outcome on the controller when a collider whose root object is tagged
 * Player enters.
 */
#include "gameplay/LevelFailed.h"

#include "gameplay/GameplayController.h"
#include "platform/physics/Collider.h"

void LevelFailed::OnTriggerEnter(hr::Collider& other) {
    if (!other.gameObject().Root().CompareTag("Player")) return;
    if (GameplayController::Instance) GameplayController::Instance->Raise(LevelOutcome::FailZone);
}
