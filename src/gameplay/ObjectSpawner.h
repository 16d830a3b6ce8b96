#pragma once
// Extra objects for some levels: when the scene starts, the saved level picks at most one of
// `objs` to show (levels 1, 3, 5, 7 and 9 show the first to the fifth).
#include <vector>

#include "platform/core/Component.h"

class ObjectSpawner : public hr::Component {
  public:
    std::vector<hr::Handle<hr::GameObject>> objs;

    /// The index in `objs` shown for a saved level, or -1.
    static int ObjectFor(int currentLevel);

  protected:
    void Start() override;
};
