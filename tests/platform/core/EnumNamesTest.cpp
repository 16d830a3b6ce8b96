#include "platform/core/EnumNames.h"

#include <gtest/gtest.h>

namespace {

// Members 0, 1, 2, named in order.
enum class Gear { Park, Drive, Reverse };
// Members with values of their own, listed out of order.
enum class Code { Busy = -24, Fine = 0, Gone = 410 };

}  // namespace

template <>
struct hr::EnumNames<Gear> {
    static constexpr std::array<std::string_view, 3> names{"Park", "Drive", "Reverse"};
};
template <>
struct hr::EnumNames<Code> {
    static constexpr std::array values{Code::Gone, Code::Busy, Code::Fine};
    static constexpr std::array<std::string_view, 3> names{"Gone", "Busy", "Fine"};
};

namespace {

TEST(EnumNames, NamesFollowTheValuesOfTheTable) {
    EXPECT_EQ(hr::EnumName(Gear::Reverse), "Reverse");
    EXPECT_EQ(hr::EnumName(Code::Busy), "Busy");
    EXPECT_EQ(hr::EnumName(Code::Gone), "Gone");
    // A value outside the enumeration reads as its number.
    EXPECT_EQ(hr::EnumName(static_cast<Gear>(3)), "3");
    EXPECT_EQ(hr::EnumName(static_cast<Code>(1)), "1");
    EXPECT_FALSE(hr::FindEnumName(static_cast<Code>(-1)));
}

TEST(EnumNames, ParsingTakesNamesInAnyCaseAndOnlyMembersByNumber) {
    struct Case {
        const char* text;
        std::optional<Code> byName;  // ParseEnumName
        std::optional<Code> any;     // ParseEnum
    };
    const Case cases[] = {
        {"busy", Code::Busy, Code::Busy},      {"GONE", Code::Gone, Code::Gone},
        {"410", std::nullopt, Code::Gone},   // a member's value
        {"-24", std::nullopt, Code::Busy},   // a negative member's value
        {"1", std::nullopt, std::nullopt},   // the index of a member, not its value
        {"+0", std::nullopt, std::nullopt},  // no sign before a number
        {" Fine", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hr::ParseEnumName<Code>(c.text), c.byName) << c.text;
        EXPECT_EQ(hr::ParseEnum<Code>(c.text), c.any) << c.text;
    }
}

TEST(EnumNames, OtherTextsComeFromATableWithAFallback) {
    static constexpr std::array<std::string_view, 3> keys{"p", "d", "r"};
    EXPECT_EQ(hr::EnumText(keys, Gear::Drive, "?"), "d");
    EXPECT_EQ(hr::EnumText(keys, static_cast<Gear>(7), "?"), "?");
    EXPECT_EQ(hr::EnumText(keys, static_cast<Gear>(-1), "?"), "?");
}

}  // namespace
