#pragma once
// The stress tests run a short form in the suite and a long one under `make soak`, which sets
// HR_SOAK_SCALE to how many times more rounds they make.
#include <cstdlib>

namespace hrtest {

inline int SoakScale() {
    const char* scale = std::getenv("HR_SOAK_SCALE");
    const int n = scale ? std::atoi(scale) : 1;
    return n > 0 ? n : 1;
}

}  // namespace hrtest
