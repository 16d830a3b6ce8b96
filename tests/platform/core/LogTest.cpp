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

// Outside text in an entry cannot drive a terminal or break a tool that reads UTF-8: valid
// text passes, anything else is written out as an escape.
TEST(Log, EntriesAreEscapedToPrintableUtf8) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string text, want;
    };
    const Case cases[] = {
        {"plain text, tab and line feed", "a\tb\nc", "a\tb\nc"},
        {"UTF-8 letters and symbols", "Bj\xc3\xb6rn \xe2\x82\xac \xf0\x9f\x9a\x9a",
         "Bj\xc3\xb6rn \xe2\x82\xac \xf0\x9f\x9a\x9a"},
        {"ESC sequence", "\x1b[2Jgone", "\\x1b[2Jgone"},
        {"CR, BEL, DEL, NUL", "a\rb\x07\x7f\0z"s, "a\\x0db\\x07\\x7f\\x00z"},
        {"raw C1 byte 0x9B",
         "x\x9b"
         "31m",
         "x\\x9b31m"},
        {"C1 control as UTF-8",
         "x\xc2\x9b"
         "31m\xc2\x85",
         "x\\u009b31m\\u0085"},
        {"stray and cut sequences", "\xff\xfe \xe2\x82 \xc3", "\\xff\\xfe \\xe2\\x82 \\xc3"},
        {"overlong and surrogate", "\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    };
    hr::CaptureSink log;
    hr::ScopedLogSink sink(&log);
    for (const Case& c : cases) {
        EXPECT_EQ(hr::PrintableText(c.text), c.want) << c.name;
        log.Clear();
        hr::Log::Error(c.text);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].text, c.want) << c.name;
    }
}

// Long outside text is logged by its start, cut between UTF-8 sequences, with its size.
TEST(Log, ClippedTextKeepsTheStartAndSaysHowLong) {
    EXPECT_EQ(hr::ClippedText("short", 5), "short");
    EXPECT_EQ(hr::ClippedText("abcdef", 4), "abcd ... (6 bytes in all)");
    // "\xe2\x82\xac" is one character of three bytes; a cut inside it falls before it.
    EXPECT_EQ(hr::ClippedText("ab\xe2\x82\xac", 3), "ab ... (5 bytes in all)");
    EXPECT_EQ(hr::ClippedText("ab\xe2\x82\xac", 4), "ab ... (5 bytes in all)");
}

// A capture told what will be asked keeps nothing else, however long the run, and answers
// only for what was logged before the question.
TEST(Log, WatchingCaptureKeepsOnlyWhatWillBeAsked) {
    hr::CaptureSink capture;
    hr::ScopedLogSink sink(&capture);
    hr::Log::Info("before watching");
    capture.WatchOnly({"Scene 'Menu' loaded", "never"});
    EXPECT_TRUE(capture.Entries().empty());
    EXPECT_FALSE(capture.Contains("Scene 'Menu' loaded"));
    for (int i = 0; i < 10000; ++i)
        hr::Log::Info("Scene 'Level" + std::to_string(i) + "' loaded");
    EXPECT_TRUE(capture.Entries().empty());
    EXPECT_FALSE(capture.Contains("Scene 'Menu' loaded"));
    hr::Log::Error("Scene 'Menu' loaded in 2 s");
    EXPECT_TRUE(capture.Contains("Scene 'Menu' loaded"));
    EXPECT_FALSE(capture.Contains("never"));
    EXPECT_FALSE(capture.Contains("before watching"));
}

// A script read line by line asks about texts only as its lines arrive: the capture answers
// for the latest entries it kept (at most so many, and so many bytes) and for all after.
TEST(Log, TextsWatchedLateAreAnsweredFromTheRecentEntries) {
    hr::CaptureSink capture;
    hr::ScopedLogSink sink(&capture);
    capture.WatchOnly({});
    capture.KeepRecent(3, 1000);
    for (const char* text : {"Game saved", "Scene loaded", "Coins 10", "Coins 20"})
        hr::Log::Info(text);
    EXPECT_EQ(capture.Kept(), 3u);
    capture.Watch("saved");  // four entries ago: gone
    capture.Watch("loaded");
    capture.Watch("Coins");
    EXPECT_FALSE(capture.Contains("saved"));
    EXPECT_TRUE(capture.Contains("loaded"));
    EXPECT_TRUE(capture.ContainsSince("Coins", 3)) << "the latest entry that held it";
    const size_t mark = capture.Written();
    hr::Log::Info("Game saved again");
    EXPECT_TRUE(capture.ContainsSince("saved", mark)) << "watched from then on";
    EXPECT_FALSE(capture.ContainsSince("loaded", mark));

    // A long entry pushes out older ones to stay within the bytes, never itself.
    hr::Log::Info(std::string(2000, 'x'));
    EXPECT_EQ(capture.Kept(), 1u);
}

// Both kinds of capture tell entries after a mark from those before it.
TEST(Log, CaptureAnswersSinceAMark) {
    for (const bool watching : {false, true}) {
        hr::CaptureSink capture;
        hr::ScopedLogSink sink(&capture);
        if (watching) capture.WatchOnly({"saved", "loaded"});
        hr::Log::Info("Game saved");
        hr::Log::Info("Scene loaded");
        const size_t mark = capture.Written();
        EXPECT_EQ(mark, 2u);
        EXPECT_TRUE(capture.ContainsSince("saved", 0)) << watching;
        EXPECT_FALSE(capture.ContainsSince("saved", mark)) << watching;
        hr::Log::Info("Game saved again");
        EXPECT_TRUE(capture.ContainsSince("saved", mark)) << watching;
        EXPECT_FALSE(capture.ContainsSince("loaded", mark)) << watching;
        EXPECT_TRUE(capture.Contains("loaded")) << watching;
    }
}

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
