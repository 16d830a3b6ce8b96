#pragma once
// Text helpers for widgets.
#include <algorithm>
#include <string>
#include <vector>

namespace hr {

/// The characters (UTF-8 code points) of `text`, each as its bytes; a cut-off sequence at the
/// end stays one character.
inline std::vector<std::string> Utf8Characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        len = std::min(len, text.size() - i);
        out.push_back(text.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace hr
