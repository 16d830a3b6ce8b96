#pragma once
// The vehicles of a runtime (a per-runtime service): every fixed step, after the bodies have
// stepped, the trucks read their controls and set their wheels, trailers follow their truck's
// brakes, and every enabled wheel casts its ray and pushes on its body for the next step.
#include <vector>

namespace hr {

class Rigidbody;
class Runtime;
class Trailer;
class VehicleController;
class WheelCollider;

class VehicleSystem {
  public:
    explicit VehicleSystem(Runtime& runtime);
    ~VehicleSystem();
    VehicleSystem(const VehicleSystem&) = delete;
    VehicleSystem& operator=(const VehicleSystem&) = delete;

    /// The Vehicles stage of one fixed step.
    void Step(double seconds);

    void Add(WheelCollider& w);
    void Remove(WheelCollider& w);
    void Add(VehicleController& v);
    void Remove(VehicleController& v);
    void Add(Trailer& t);
    void Remove(Trailer& t);
    const std::vector<VehicleController*>& vehicles() const { return vehicles_; }

  private:
    struct WheelStep {
        Rigidbody* body = nullptr;
        float grip = 1;
        int grounded = 0;
    };
    void StepWheel(WheelCollider& w, const WheelStep& s, double seconds);
    Runtime& runtime_;
    int hook_ = 0;
    std::vector<WheelCollider*> wheels_;
    std::vector<VehicleController*> vehicles_;
    std::vector<Trailer*> trailers_;
    std::vector<WheelStep> stepping_;  // per wheel, this step
};

}  // namespace hr
