#pragma once
// Named picture assets. A sprite is known by its name in the content catalogue.
#include <string>

namespace hr {

struct Sprite {
    std::string name;  ///< empty: no picture
    bool empty() const { return name.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

}  // namespace hr
