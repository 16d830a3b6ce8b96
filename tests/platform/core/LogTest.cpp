// The log's line format and its sinks.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "support/TestRuntime.h"

namespace {

struct FormatCase {
    const char* name;
    hr::LogEntry entry;
    const char* want;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

class LogFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LogFormat, Line) {
    EXPECT_EQ(hr::FormatLogEntry(GetParam().entry), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, LogFormat,
    ::testing::Values(
        FormatCase{
            "Info", {0, hr::LogLevel::Info, "Scene 'A' loaded"}, "0.000 INFO Scene 'A' loaded\n"},
        FormatCase{"Error", {61.25, hr::LogLevel::Error, "bad"}, "61.250 ERROR bad\n"},
        FormatCase{"MultiLine",
                   {2.5, hr::LogLevel::Info, "first\nsecond\nthird"},
                   "2.500 INFO first\n  second\n  third\n"},
        FormatCase{"TrailingLineFeed", {1, hr::LogLevel::Info, "done\n"}, "1.000 INFO done\n"},
        FormatCase{
            "EmptyMiddleLine", {1, hr::LogLevel::Error, "a\n\nb"}, "1.000 ERROR a\n  \n  b\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Entries are stamped with the runtime's virtual seconds and go to every sink.
TEST(Log, StampsAndSinks) {
    hrtest::TestRuntime t;
    hrtest::TempDir dir;
    const std::string path = dir.File("game.log");
    {
        hr::FileSink file(path);
        ASSERT_TRUE(file.IsOpen());
        hr::ScopedLogSink scoped(&file);
        t.RunFrames(90);
        hr::Log::Info("half past one");
        hr::Log::Error("two\nlines");
    }
    hr::Log::Info("after the file sink left");
    EXPECT_EQ(hrtest::ReadFile(path), "1.500 INFO half past one\n1.500 ERROR two\n  lines\n");
    EXPECT_DOUBLE_EQ(t.LogTime("half past one"), 1.5);
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), 1);
    EXPECT_EQ(t.log().Count("l"), 3);
    // A second file sink on the same path appends.
    {
        hr::FileSink file(path);
        hr::ScopedLogSink scoped(&file);
        hr::Log::Info("again");
    }
    EXPECT_EQ(hrtest::ReadFile(path),
              "1.500 INFO half past one\n1.500 ERROR two\n  lines\n1.500 INFO again\n");
}

TEST(Log, UnopenableFileSinkWritesNothing) {
    hr::FileSink file("/nonexistent-dir/x.log");
    EXPECT_FALSE(file.IsOpen());
    file.Write({0, hr::LogLevel::Info, "ignored"});
}

}  // namespace
