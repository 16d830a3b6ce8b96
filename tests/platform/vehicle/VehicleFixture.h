#pragma once
// A yard for vehicle tests: flat ground 3 km across, a truck at the origin facing +Z, and a
// trailer that can be coupled behind it.
#include "../physics/PhysicsFixture.h"
#include "platform/vehicle/TruckBuilder.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/vehicle/VehicleControls.h"

namespace hrtest {

class VehicleTest : public PhysicsTest {
  public:
    hr::TruckParts truck;
    hr::TrailerParts trailer;

    void SetUpTruck(hr::TruckStats stats = {55, 60, 70}) {
        Ground(3000);
        hr::GameObject& root = rt().CreateObject("Truck");
        truck = hr::BuildTruck(root, stats);
    }
    /// A trailer right behind the truck, coupled at once.
    void CoupleTrailerBehind() {
        hr::GameObject& root = rt().CreateObject("Trailer");
        root.transform.SetPosition({0, 0, -7});
        trailer = hr::BuildTrailer(root);
        t.RunFrames(1);
        hr::CoupleTrailer(trailer, *truck.hitch);
    }
    void Drive(float throttle, float steer = 0, float brake = 0, float handbrake = 0) {
        hr::VehicleInput::Get().Override({throttle, brake, steer, handbrake});
    }
    float Kmh() const { return truck.controller->speedKmh(); }
    hr::Vec3 Pos() const { return truck.root->transform.position(); }
    /// Runs until `done` or `maxSeconds`; the seconds it took, or -1.
    double Until(const std::function<bool()>& done, double maxSeconds) {
        const double start = rt().clock().gameTime;
        return t.RunUntil(done, maxSeconds) ? rt().clock().gameTime - start : -1;
    }
};

}  // namespace hrtest
