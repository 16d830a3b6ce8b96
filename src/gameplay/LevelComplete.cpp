#include "gameplay/LevelComplete.h"

#include "gameplay/GameplayController.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/VehicleController.h"
#include "shell/Toaster.h"

namespace {

// The reminder's toast stays this long; every part of the truck entering meanwhile is the
// same arrival.
constexpr double kReminderSeconds = 2.5;

}  // namespace

bool LevelComplete::Completes(hr::Collider& other) const {
    if (!trailer) return true;
    // Coupled, the trailer is part of the truck: the arrival that counts is one of its own
    // colliders entering the zone.
    return trailer->coupled() && trailer->trailorRB &&
           hr::FindRigidbodyInParents(other.gameObject()) == trailer->trailorRB.Get();
}

void LevelComplete::Remind() {
    const double now = hr::Time::GameTime();
    if (now - remindedAt_ < kReminderSeconds) return;
    remindedAt_ = now;
    hr::Log::Info("Gameplay: the truck reached the finish without its trailer");
    if (Toaster::Instance)
        Toaster::Instance->ShowToast(ToastType::WARNING, reminder, kReminderSeconds);
}

void LevelComplete::OnTriggerEnter(hr::Collider& other) {
    hr::GameObject& root = other.gameObject().Root();
    if (!root.CompareTag("Player")) return;
    if (!Completes(other)) {
        // A coupled trailer still on its way in is no reason to remind anyone.
        if (!trailer || !trailer->coupled()) Remind();
        return;
    }
    if (hr::Rigidbody* body = root.GetComponent<hr::Rigidbody>()) body->SetDrag(1);
    if (hr::VehicleController* truck = root.GetComponent<hr::VehicleController>())
        truck->canControl = false;
    if (particle) particle->SetActive(true);
    if (win) win->Play();
    if (GameplayController::Instance)
        GameplayController::Instance->Raise(LevelOutcome::FinishReached);
}
