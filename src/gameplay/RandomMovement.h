#pragma once
// A wanderer: walks on the navigation mesh to random points of its area, one after another.
// Where a picked point has no mesh within a metre, it tries again on the next frame. Its
// Visual's value is the stride's phase, in seconds of walking.
#include "platform/core/Component.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/render/Visual.h"

class RandomMovement : public hr::Component {
  public:
    /// Radius of the wander area around `centrePoint`.
    float range = 5;
    hr::Handle<hr::GameObject> centrePoint;

  protected:
    void Start() override;
    void Update() override;

  private:
    hr::Handle<hr::NavMeshAgent> agent;
    hr::Handle<hr::Visual> look_;
};
