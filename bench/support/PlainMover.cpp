/*
 * Makes objects whose concrete type stays hidden here, so callers reach Update only through
 * PlainBase.
 */
#include "support/PlainMover.h"

namespace benchref {

namespace {
class PlainMover : public PlainBase {
  public:
    void Update(double dt) override { x += dt; }

  private:
    double x = 0;
};
}  // namespace

std::unique_ptr<PlainBase> MakePlainMover() {
    return std::make_unique<PlainMover>();
}

}  // namespace benchref
