#pragma once
// The one parser for JSON that comes from outside the program: files in the data directory,
// settings, content, server answers and uploads. It refuses documents nested deeper than
// kJsonMaxDepth while parsing, before a deeper value is built, because copying, merging and
// printing a parsed value recurse once per level and a deep enough document overflows the stack.
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hr {

/// Arrays and objects nested deeper than this are refused (the top level is level 1).
inline constexpr int kJsonMaxDepth = 512;

/// Thrown by ParseJson for a document nested deeper than kJsonMaxDepth.
class JsonTooDeep : public std::runtime_error {
  public:
    JsonTooDeep()
        : std::runtime_error("it nests deeper than " + std::to_string(kJsonMaxDepth) + " levels") {}
};

/// Parses `text`; throws nlohmann's parse_error for malformed text, JsonTooDeep for a
/// document nested too deep and std::runtime_error for a NUL byte.
template <class J = nlohmann::json>
J ParseJson(std::string_view text) {
    // nlohmann's parser takes a NUL byte for the end of the text ("123\0xyz" reads as 123); no
    // JSON text holds a raw NUL, so one anywhere refuses the text.
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
        throw std::runtime_error("it holds a NUL byte at byte " + std::to_string(nul + 1));
    // The callback sees each array and object start with the number of levels around it.
    const typename J::parser_callback_t limit = [](int depth, typename J::parse_event_t event, J&) {
        if ((event == J::parse_event_t::object_start || event == J::parse_event_t::array_start) &&
            depth >= kJsonMaxDepth)
            throw JsonTooDeep();
        return true;
    };
    return J::parse(text, limit);
}

/// ParseJson without exceptions: nothing when `text` is refused, with the reason in `*error`.
template <class J = nlohmann::json>
std::optional<J> TryParseJson(std::string_view text, std::string* error = nullptr) {
    try {
        return ParseJson<J>(text);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

}  // namespace hr
