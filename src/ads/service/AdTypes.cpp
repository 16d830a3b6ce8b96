/*
 * Compares texts without regard to ASCII case and parses whole decimal integers.
 */
#include "ads/service/AdTypes.h"

#include <charconv>

namespace TovrinStudio::detail {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z alone, whatever the locale; other bytes must match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<std::int64_t> ParseDecimal(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    if (text.empty() || text.front() == '+') return std::nullopt;
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Trailing text is refused, so "12a" gives nullopt, as does a 64-bit overflow.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace TovrinStudio::detail
