/*
 * Runs a table of texts through the JSON reader and checks that each is read, or refused with the
 * expected words in its error, then checks once each that the throwing form reports excess depth
 * and that an ordered document keeps its order.
 */
#include "platform/core/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// An empty array inside `levels` - 1 others: Arrays(2) is "[[]]".
std::string Arrays(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// The depth limit counts every array and object, wherever it sits; a refusal says why.
TEST(ParseJson, RefusesDeepNestingAndNulBytes) {
    struct Case {
        std::string name, text, refusal;  // refusal "" when the text is read
    };
    const std::string deep = "nests deeper than 512 levels";
    // The s suffix keeps the text after an embedded NUL, which a plain literal would lose on
    // becoming a std::string. {"a":1} takes 7 bytes, so the NUL after it is byte 8, counted from
    // 1.
    const Case cases[] = {
        {"arrays at the limit", Arrays(hr::kJsonMaxDepth), ""},
        {"arrays one beyond", Arrays(hr::kJsonMaxDepth + 1), deep},
        {"objects one beyond", "{\"a\":" + Arrays(hr::kJsonMaxDepth) + "}", deep},
        {"object inside arrays at the limit", std::string(511, '[') + "{}" + std::string(511, ']'),
         ""},
        {"deep value after a shallow member", "{\"k\":0,\"v\":" + Arrays(100000) + "}", deep},
        {"unclosed", std::string(100000, '['), deep},
        {"NUL after a value", "{\"a\":1}\0{\"a\":2}"s, "NUL byte at byte 8"},
        {"NUL inside a string", "[\"a\0\"]"s, "NUL byte"},
        {"malformed", "{\"a\":", "parse error"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto parsed = hr::TryParseJson(c.text, &error);
        EXPECT_EQ(parsed.has_value(), c.refusal.empty()) << c.name;
        if (!c.refusal.empty()) {
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.name << ": " << error;
        }
    }
    EXPECT_THROW(hr::ParseJson(Arrays(600)), hr::JsonTooDeep);
    // The member order of an ordered document is kept.
    EXPECT_EQ(hr::ParseJson<nlohmann::ordered_json>(R"({"b":1,"a":2})").dump(), R"({"b":1,"a":2})");
}

}  // namespace
