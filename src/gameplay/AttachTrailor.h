#pragma once
// The trailer's coupling point: when the truck's coupling collider (tagged "Attach") enters
// this trigger, the trailer is hitched to the truck for the rest of the level: it becomes a
// child of the truck on the joint (linear motions locked, angular ones limited), gets its
// wheels and lights, and the guidance switches from the trailer to the drop point.
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/Rigidbody.h"

class AttachTrailor : public hr::Component {
  public:
    /// The trailer's body, with the joint and the trailer component.
    hr::Handle<hr::Rigidbody> trailorRB;
    /// The truck's coupling point; replaced at coupling by the collider that entered.
    hr::Handle<hr::GameObject> attachPointTruck;
    hr::Handle<hr::GameObject> attachPointTrailor;
    /// The level's alignment point, hidden after coupling.
    hr::Handle<hr::GameObject> truckStraightPoint;
    std::vector<hr::Handle<hr::GameObject>> wheels;
    hr::Handle<hr::GameObject> lights;
    /// Pre-coupling guidance, hidden at coupling. (No level has an instruction dialogue or an
    /// instruction trigger, so there are no fields for them.)
    hr::Handle<hr::GameObject> parkingSign, attachTrailorArrow;
    hr::Handle<hr::GameObject> dropTrailorArrow;
    hr::Handle<hr::AudioSource> attachmentSfx;

    /// Whether a truck has coupled this trailer.
    bool coupled() const { return coupled_; }
    /// A coupled trailer put straight behind the truck as it stands, its kingpin on the hitch,
    /// at rest (the truck was moved, as by a reset). Nothing before coupling.
    void Straighten();

  protected:
    void Start() override;
    void OnTriggerEnter(hr::Collider& other) override;

  private:
    // The trailer turned like the truck's coupling point, its kingpin moved onto it.
    void LineUp();

    hr::Handle<hr::ConfigurableJoint> configurableJoint;
    bool coupled_ = false;
};
