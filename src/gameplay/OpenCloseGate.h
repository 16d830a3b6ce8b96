#pragma once
// A gate: its two leaves (the animators of the gate's first two children) open when the first
// part of the truck enters the gate's volume and close when the last part of the rig (the
// truck and a trailer coupled to it) has left; one second after closing they enter their rest
// state. The leaves swing open at 110° a second, to 95°, and back; the gate's Visual shows
// how far.
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Component.h"
#include "platform/physics/Collider.h"
#include "platform/render/Visual.h"

class OpenCloseGate : public hr::Component {
  public:
    hr::Handle<hr::AudioSource> sound;
    /// Parameter names: [0] opens, [1] closes, [2] the state one second after closing.
    std::vector<std::string> animationBools;

    /// The state set last (0 open, 1 closed, 2 at rest; -1 before the truck came).
    int state() const { return state_; }
    /// How far the leaves stand open, degrees.
    float openDegrees() const { return openDegrees_; }

  protected:
    void Start() override;
    void Update() override;
    void OnTriggerEnter(hr::Collider& other) override;
    void OnTriggerExit(hr::Collider& other) override;

  private:
    void LookUpLeaves();
    void SetGateState(int index);

    hr::Handle<hr::Animator> c1, c2;
    int state_ = -1;
    float openDegrees_ = 0;
    hr::Handle<hr::Visual> look_;
    std::vector<hr::Handle<hr::Collider>> inside_;  // the rig's colliders in the volume
};
