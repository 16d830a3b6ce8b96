/*
 * Checks the root object of whatever enters, so that any collider of the truck counts, not just
 * its body. Controls and drag are changed before the controller is told, so the truck is already
 * slowing during the 2 second delay.
 */
#include "gameplay/LevelComplete.h"

#include "gameplay/GameplayController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"

void LevelComplete::OnTriggerEnter(hr::Collider& other) {
    hr::GameObject& root = other.gameObject().Root();
    if (!root.CompareTag("Player")) return;
    if (hr::Rigidbody* body = root.GetComponent<hr::Rigidbody>()) body->SetDrag(1);
    if (hr::VehicleController* truck = root.GetComponent<hr::VehicleController>())
        truck->canControl = false;
    if (particle) particle->SetActive(true);
    if (win) win->Play();
    // Another truck collider entering repeats these steps, but the controller counts only the
    // first call.
    if (GameplayController::Instance) GameplayController::Instance->LevelComplete(2);
}
