#pragma once
// bench_physics's yardstick: the world of PhysicsYardLayout.h built directly on Bullet, with
// Bullet's ray-cast vehicle for the wheels. The one place outside the physics layer that talks
// to Bullet.
#include <memory>

namespace benchyard {

class RawBulletWorld {
  public:
    RawBulletWorld();
    ~RawBulletWorld();
    RawBulletWorld(const RawBulletWorld&) = delete;
    RawBulletWorld& operator=(const RawBulletWorld&) = delete;
    /// One step of the script: the controls of `step`, then stepSimulation.
    void Step(int step);

  private:
    class World;
    std::unique_ptr<World> world_;
};

}  // namespace benchyard
