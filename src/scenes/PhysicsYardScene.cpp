#include "scenes/PhysicsYardScene.h"

#include <utility>

#include "data/ContentReader.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/TruckBuilder.h"
#include "platform/vehicle/VehicleCamera.h"
#include "scenes/LevelBuilder.h"

namespace {

// Where the trailer waits: to the left of the road, facing back towards the start (-Z), where
// a truck that has turned round stands in line with it; its kingpin is 5 m ahead of its
// middle. The gate stands across the way between the two.
constexpr hr::Vec3 kTrailerAt{-17.6f, 0, 30};
constexpr float kTrailerHeading = 180;
constexpr float kGateZ = 18;

// Couples the trailer when a collider tagged "Attach" (the truck's hitch) enters its zone.
class YardCoupler : public hr::Component {
  public:
    explicit YardCoupler(hr::TrailerParts parts) : parts_(parts) {}

  protected:
    void OnTriggerEnter(hr::Collider& other) override {
        if (coupled_ || !other.gameObject().CompareTag("Attach")) return;
        coupled_ = true;
        hr::CoupleTrailer(parts_, other.gameObject());
        hr::Log::Info("PhysicsYard: trailer coupled to " + other.gameObject().Root().name());
    }

  private:
    hr::TrailerParts parts_;
    bool coupled_ = false;
};

// Says when the coupled trailer's body has gone through the gate.
class YardGate : public hr::Component {
  protected:
    void OnTriggerExit(hr::Collider& other) override {
        if (other.gameObject().name() != "Body") return;
        const auto* body = other.attachedRigidbody();
        if (!body || body->isKinematic()) return;
        hr::Log::Info("PhysicsYard: the trailer passed the gate");
    }
};

// A prop hanging still until a truck hits it.
class YardProp : public hr::Component {
  protected:
    void OnCollisionEnter(hr::Collision& c) override {
        if (!c.root().CompareTag("Player")) return;
        if (auto* rb = GetComponent<hr::Rigidbody>(); rb && rb->isKinematic())
            rb->SetKinematic(false);
    }
};

// The first truck of the catalogue: its garage bars and its colour.
std::pair<hr::TruckStats, hr::Color> FirstTruck() {
    const auto trucks = ContentReader::LoadTrucks(hr::Assets::ContentDir() + "/trucks.json");
    if (trucks.empty()) return {{}, hr::Color::FromRgb(0xD63031)};
    const TruckEntry& t = trucks.front();
    return {{t.info.speed, t.info.brakes, t.info.control}, t.colour};
}

}  // namespace

void BuildPhysicsYardScene(hr::Scene& scene) {
    hr::GameObject& ground = scene.CreateObject("Ground");
    ground.transform.SetPosition({0, -0.5f, 0});
    ground.AddComponent<hr::BoxCollider>().SetSize({600, 1, 600});
    GroundLook(ground, {600, 1, 600}, true);

    hr::GameObject& truck = scene.CreateObject("Truck");
    const auto [stats, paint] = FirstTruck();
    hr::BuildTruck(truck, stats, paint);

    hr::GameObject& camera = scene.CreateObject("Camera");
    auto& follow = camera.AddComponent<hr::VehicleCamera>();
    follow.target = &truck;

    hr::GameObject& trailer = scene.CreateObject("Trailer");
    trailer.transform.SetPositionAndRotation(kTrailerAt, hr::Quat::Euler(0, kTrailerHeading, 0));
    const hr::TrailerParts parts = hr::BuildTrailer(trailer);
    parts.couplingZone->AddComponent<YardCoupler>(parts);

    hr::GameObject& gate = scene.CreateObject("Gate");
    gate.transform.SetPosition({kTrailerAt.x, 2.5f, kGateZ});
    auto& gateZone = gate.AddComponent<hr::BoxCollider>();
    gateZone.SetSize({8, 5, 1});
    gateZone.SetTrigger(true);
    gate.AddComponent<YardGate>();

    // Props to knock over, in a row to the right of the road.
    hr::GameObject& props = scene.CreateObject("Props");
    for (int i = 0; i < 6; ++i) {
        hr::GameObject& prop = props.CreateChild("Prop" + std::to_string(i));
        prop.transform.SetPosition({12, 1, 10.0f + 4 * i});
        prop.AddComponent<hr::BoxCollider>().SetSize({0.6f, 2, 0.6f});
        auto& rb = prop.AddComponent<hr::Rigidbody>();
        rb.SetMass(40);
        rb.SetKinematic(true);
        prop.AddComponent<YardProp>();
    }
}
