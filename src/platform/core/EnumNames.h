#pragma once
// Names of enumeration members, and any other text per member, as one table per enumeration in
// member order, never a switch. Specialise `EnumNames<E>` with `names` (member 0 first; add
// `values`, in the same order, when the members are not 0, 1, 2, ...) to get EnumName,
// FindEnumName, ParseEnumName and ParseEnum; other texts of the members (labels, settings keys)
// are arrays read with EnumText.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hr {

/// The member names of `E` (specialised per enumeration).
template <class E>
struct EnumNames;

/// True when `a` and `b` differ at most in the case of ASCII letters.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
/// A whole decimal integer ("-12"), nothing else around it.
std::optional<std::int64_t> ParseDecimal(std::string_view text);

namespace detail {
template <class E>
constexpr std::int64_t MemberValue(std::size_t i) {
    if constexpr (requires { EnumNames<E>::values; })
        return static_cast<std::int64_t>(EnumNames<E>::values[i]);
    else
        return static_cast<std::int64_t>(i);
}
template <class E>
constexpr std::optional<std::size_t> MemberIndex(std::int64_t value) {
    for (std::size_t i = 0; i < EnumNames<E>::names.size(); ++i)
        if (MemberValue<E>(i) == value) return i;
    return std::nullopt;
}
}  // namespace detail

/// The text of `value` in `texts` (one per member, member 0 first), or `fallback` for a value
/// outside them.
template <class E, std::size_t N>
constexpr std::string_view EnumText(const std::array<std::string_view, N>& texts, E value,
                                    std::string_view fallback) {
    const auto i = static_cast<std::int64_t>(value);
    return i >= 0 && i < static_cast<std::int64_t>(N) ? texts[static_cast<std::size_t>(i)]
                                                      : fallback;
}

/// The member name of `value`, or nothing for a value outside the enumeration.
template <class E>
constexpr std::optional<std::string_view> FindEnumName(E value) {
    const auto i = detail::MemberIndex<E>(static_cast<std::int64_t>(value));
    if (!i) return std::nullopt;
    return EnumNames<E>::names[*i];
}

/// The member name ("RoundRobin"); a value outside the enumeration is written as its number.
template <class E>
std::string EnumName(E value) {
    if (const auto name = FindEnumName(value)) return std::string(*name);
    return std::to_string(static_cast<std::int64_t>(value));
}

/// The member named `text`, ignoring letter case; nothing for any other text.
template <class E>
std::optional<E> ParseEnumName(std::string_view text) {
    const auto& names = EnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (EqualsIgnoreCase(text, names[i])) return static_cast<E>(detail::MemberValue<E>(i));
    return std::nullopt;
}

/// A member name ignoring letter case, or the decimal value of a member; nothing for any other
/// text.
template <class E>
std::optional<E> ParseEnum(std::string_view text) {
    if (const auto e = ParseEnumName<E>(text)) return e;
    if (const auto n = ParseDecimal(text); n && detail::MemberIndex<E>(*n))
        return static_cast<E>(*n);
    return std::nullopt;
}

}  // namespace hr
