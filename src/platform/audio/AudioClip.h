#pragma once
// A sound asset: a name from the content catalogue and a length.
#include <string>

namespace hr {

struct AudioClip {
    std::string name;
    double length = 0;  ///< seconds
};

}  // namespace hr
