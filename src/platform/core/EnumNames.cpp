/*
 * Supplies the case-blind comparison and the strict number reading behind ParseEnumName and
 * ParseEnum.
 */
#include "platform/core/EnumNames.h"

#include <charconv>

namespace hr {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::optional<std::int64_t> ParseDecimal(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || text.front() == '+') return std::nullopt;
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // For "12x" parsing stops at the x, short of the end; a number too big for 64 bits sets ec.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace hr
