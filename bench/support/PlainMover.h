#pragma once
// The reference loop's objects, made in a file of their own: the loop sees only the base, so
// the compiler cannot turn its calls into direct ones, and each stays a virtual call, as the
// frame's calls of Update are.
#include <memory>

namespace benchref {

class PlainBase {
  public:
    virtual ~PlainBase() = default;
    virtual void Update(double dt) = 0;
};

/// An object whose Update adds the frame's delta to a member, as the busy frame's Mover does.
std::unique_ptr<PlainBase> MakePlainMover();

}  // namespace benchref
