#pragma once
// A spinner: turns its object about its own Z axis by a fixed angle every frame (whatever the
// frame's length).
#include "platform/core/Component.h"

class RotateObject : public hr::Component {
  protected:
    void Update() override;

  private:
    float speed = 0.5f;  // degrees per frame
};
