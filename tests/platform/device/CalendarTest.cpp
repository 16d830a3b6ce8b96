/*
 * Checks the conversion between date texts and day numbers, then the running calendar built on it.
 * Each runtime test pins a start date through the settings; MoveForward, the runtime's clock and
 * the days script command then move it on. A pinned text that does not parse leaves the device's
 * own date in use.
 */
#include "platform/device/Calendar.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/automation/Script.h"
#include "support/TestRuntime.h"

namespace {

nlohmann::json Pinned(const char* date) {
    return {{"Calendar", {{"today", date}}}};
}

TEST(Calendar, DatesAndDayNumbersRoundTrip) {
    // Day numbers count from 1970-01-01 as day 0.
    EXPECT_EQ(hr::Calendar::ParseDate("1970-01-01"), 0);
    EXPECT_EQ(hr::Calendar::ParseDate("2024-03-01"), *hr::Calendar::ParseDate("2024-02-29") + 1);
    for (const char* text : {"2026-01-31", "2024-02-29", "1999-12-31"})
        EXPECT_EQ(hr::Calendar::DateText(*hr::Calendar::ParseDate(text)), text);
}

TEST(Calendar, RejectsWhatIsNotADate) {
    // Besides impossible dates such as 29 February in a common year, the form is strict: two-digit
    // month and day, dashes, and nothing after the day.
    for (const char* text : {"", "2026-02-30", "2025-02-29", "2026-13-01", "2026-1-01",
                             "2026-01-01x", "20260101", "abcd-ef-gh", "2026-01-0"})
        EXPECT_FALSE(hr::Calendar::ParseDate(text)) << text;
}

TEST(Calendar, PinnedDateMovesForwardByCommandAndByTheClock) {
    hrtest::TestRuntime t(Pinned("2026-02-27"));
    const int start = *hr::Calendar::ParseDate("2026-02-27");
    EXPECT_EQ(hr::Calendar::Today(), start);
    // 2026 is not a leap year, so two days after 27 February is 1 March.
    hr::Calendar::Get().MoveForward(2);
    EXPECT_EQ(hr::Calendar::DateText(hr::Calendar::Today()), "2026-03-01");
    EXPECT_TRUE(t.log().Contains("Calendar: the date is now 2026-03-01"));
    // A pinned date starts at midnight: a day of the runtime's clock is the next date.
    t.rt().clock().realTime += 86400;
    // Two days by command and one by the clock add up.
    EXPECT_EQ(hr::Calendar::Today(), start + 3);
}

TEST(Calendar, BadPinnedDateFallsBackToTheDevice) {
    hrtest::TestRuntime t(Pinned("someday"));
    const int today = hr::Calendar::Today();
    // The device's date differs from run to run, so only a lower bound can be tested.
    EXPECT_GT(today, *hr::Calendar::ParseDate("2020-01-01"));
    EXPECT_TRUE(t.log().Contains("Calendar.today 'someday' is not a date"));
}

TEST(Calendar, DaysCommand) {
    hrtest::TestRuntime t(Pinned("2026-01-01"));
    hr::CommandRegistry registry;
    hr::AddCalendarCommands(registry);
    hr::ScriptLine line;
    // Parse returns an error text; an empty one would mean the line was accepted.
    for (const char* bad : {"days", "days -1", "days two", "days 1 2", "days 1.5"})
        EXPECT_NE(registry.Parse(bad, 1, line), "") << bad;
    // Zero days is valid and changes nothing, so 1 January ends up as the 4th.
    std::istringstream in("days 3\ndays 0\n");
    hr::Script script;
    std::string error;
    ASSERT_TRUE(hr::ParseScript(in, registry, script, error)) << error;
    EXPECT_EQ(hr::RunScript(t.rt(), registry, script, error), 0) << error;
    EXPECT_EQ(hr::Calendar::DateText(hr::Calendar::Today()), "2026-01-04");
    // The dump entry is a function that gives the date when it is called.
    EXPECT_EQ(registry.DumpParts().at("date")(), "2026-01-04");
}

}  // namespace
