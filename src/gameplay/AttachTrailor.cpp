/*
 * Couples a trailer to the truck when a tagged collider enters the trigger: the trailer is posed
 * on the hitch, parented, jointed, and only then released to the physics. The collider that
 * entered becomes the truck's coupling point, which later realignments reuse. Realigning does
 * nothing until a coupling has run to its end.
 */
#include "gameplay/AttachTrailor.h"

#include "gameplay/SoundSigns.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/render/Visual.h"
#include "platform/vehicle/Trailer.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/WheelCollider.h"
#include "shell/ScreenFader.h"

namespace {

// Empty handles are skipped, so a level may leave any of these objects unset.
void Show(const hr::Handle<hr::GameObject>& o, bool shown) {
    if (o) o->SetActive(shown);
}

}  // namespace

void AttachTrailor::Start() {
    // Without a joint on the trailer's object the handle stays empty, and coupling skips the joint
    // setup.
    if (trailorRB) configurableJoint = trailorRB->GetComponent<hr::ConfigurableJoint>();
}

// Callers must have checked the trailer's body and the truck's point. The turn comes first because
// it swings the kingpin to a new place; the gap is measured after it. With the hitch at z 10 and
// the turned kingpin at z 7, the trailer moves by 3.
void AttachTrailor::LineUp() {
    hr::GameObject& trailer = trailorRB->gameObject();
    trailer.transform.SetRotation(attachPointTruck->transform.rotation());
    if (attachPointTrailor)
        trailer.transform.SetPosition(
            trailer.transform.position() +
            (attachPointTruck->transform.position() - attachPointTrailor->transform.position()));
}

void AttachTrailor::Straighten() {
    if (!coupled_ || !trailorRB || !attachPointTruck) return;
    LineUp();
    // A moved body would otherwise carry its old motion into the new pose.
    trailorRB->SetVelocity({});
    trailorRB->SetAngularVelocity({});
}

void AttachTrailor::OnTriggerEnter(hr::Collider& other) {
    if (!other.gameObject().CompareTag("Attach") || !trailorRB) return;
    if (ScreenFader::Instance) ScreenFader::Instance->FadeOut(1, nullptr, true);
    if (attachmentSfx) attachmentSfx->Play();
    attachPointTruck = &other.gameObject();
    hr::GameObject* truck = attachPointTruck->parent();
    if (!truck) return;
    hr::GameObject& trailer = trailorRB->gameObject();

    // Lined up with the hitch, and with the kingpin on it, so the locked joint does not yank
    // the trailer across the gap the trigger leaves.
    LineUp();
    trailer.SetParent(truck);

    if (configurableJoint) {
        hr::ConfigurableJoint& joint = *configurableJoint;
        joint.connectedBody = hr::FindRigidbodyInParents(other.gameObject());
        joint.autoConfigureConnectedAnchor = false;
        // Each anchor is a point's position relative to its own parent, so it fits the joint only
        // while that point sits directly under the body concerned.
        if (attachPointTrailor) joint.anchor = attachPointTrailor->transform.localPosition();
        joint.connectedAnchor = attachPointTruck->transform.localPosition();
        joint.xMotion = joint.yMotion = joint.zMotion = hr::ConfigurableJointMotion::Locked;
        joint.angularXMotion = joint.angularYMotion = joint.angularZMotion =
            hr::ConfigurableJointMotion::Limited;
    }
    if (hr::Rigidbody* truckBody = truck->GetComponent<hr::Rigidbody>()) truckBody->SetVelocity({});
    trailorRB->SetRotation(attachPointTruck->transform.rotation());
    if (hr::Trailer* t = trailorRB->GetComponent<hr::Trailer>()) t->SetEnabled(true);
    // Released only now, with pose and joint set, so the simulation starts from the coupled
    // position.
    trailorRB->SetKinematic(false);
    trailorRB->SetVelocity({});
    for (const hr::Handle<hr::GameObject>& wheel : wheels)
        if (wheel)
            if (hr::WheelCollider* w = wheel->GetComponent<hr::WheelCollider>())
                w->SetEnabled(true);
    if (hr::VehicleCamera* camera = hr::FindObjectOfType<hr::VehicleCamera>()) {
        camera->distance = 25;
        camera->height = 7;
    }
    Show(truckStraightPoint, false);
    Show(lights, true);
    if (hr::Visual* look = trailorRB->GetComponent<hr::Visual>()) look->value = 1;
    Show(parkingSign, false);
    Show(attachTrailorArrow, false);
    Show(dropTrailorArrow, true);
    // Set after the joint and bodies are ready, since this flag is what lets Straighten move the
    // trailer.
    coupled_ = true;
    hr::Log::Info("Gameplay: the trailer is coupled");
    SoundSigns::Signal(SoundSigns::Cue::TrailerCoupled);
}
