// The `haulroute` program itself: options, scripts and exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/automation/JUnitReport.h"
#include "platform/core/FileText.h"
#include "support/TestRuntime.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// A status of -1 means that the program could not be started or was ended by a signal.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// `strings` as a null-ended array, as posix_spawn takes its arguments and environment.
std::vector<char*> NullEnded(std::vector<std::string>& strings) {
    // The array holds pointers into `strings`, not copies, so the caller has to keep that vector
    // alive and unchanged until the spawn is done.
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Runs `args` (argv[0] the program) with standard input from `in`, standard output to `out`
// and standard error to `err`, and `env` added to the environment; the exit status.
int Spawn(std::vector<std::string> args, const std::string& in, const std::string& out,
          const std::string& err, const std::vector<std::string>& env = {}) {
    std::vector<char*> argv = NullEnded(args);
    // The added entries go before the inherited ones, so a lookup that stops at the first match,
    // as getenv commonly does, finds the test's value even when the caller's environment has the
    // same name.
    std::vector<std::string> envText(env);
    for (char** e = environ; *e; ++e)
        envText.emplace_back(*e);
    std::vector<char*> envp = NullEnded(envText);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    // These opens take place in the child, in this order, and leave the test's own streams alone.
    // O_TRUNC drops the output of an earlier run in the same test, so each Outcome holds one run.
    posix_spawn_file_actions_addopen(&io, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&io, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&io, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int status = -1;
    // posix_spawn does not search PATH, so argv[0] has to be a path to the program.
    if (posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), envp.data()) == 0) {
        int waited = 0;
        ::waitpid(pid, &waited, 0);
        // A child ended by a signal has no exit status; it is given as -1, which matches no status
        // that a test here expects, so a crash cannot pass for an ordinary failure.
        status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
    }
    posix_spawn_file_actions_destroy(&io);
    return status;
}

// Runs the game with `args` (after --headless --data-dir <fresh>), `input` on its standard
// input.
class Game : public ::testing::Test {
  protected:
    // The fixed options go in front, so a test can give an option again after them. The data
    // directory is the same for each run of a test, so what one run stores there is found by the
    // next unless the test removes it.
    Outcome Run(std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.begin(), {HR_GAME_EXE, "--headless", "--data-dir", dir.File("data")});
        return RunProgram(std::move(args), input);
    }
    // Runs `args` as they are (argv[0] the program); standard output to `out` when given.
    Outcome RunProgram(std::vector<std::string> args, const std::string& input = "",
                       const std::string& out = "", const std::vector<std::string>& env = {}) {
        // Written for each run, even when empty: the program then meets the end of its input at
        // once instead of waiting on the terminal or reading an earlier run's text.
        hrtest::WriteFile(dir.File("stdin"), input);
        Outcome o;
        o.status = Spawn(std::move(args), dir.File("stdin"), out.empty() ? dir.File("stdout") : out,
                         dir.File("stderr"), env);
        // A given `out` may be a device such as /dev/full, which must not be read back, so the
        // outcome's text stays empty then.
        o.out = out.empty() ? hrtest::ReadFile(dir.File("stdout")) : "";
        o.err = hrtest::ReadFile(dir.File("stderr"));
        return o;
    }
    // There is one script file per test and each call overwrites it, so a script has to be run
    // before the next one is written. The returned path stays the same.
    std::string Script(const std::string& text) {
        hrtest::WriteFile(dir.File("script.hrs"), text);
        return dir.File("script.hrs");
    }
    // A final newline adds no empty line at the end, so back() is the last line that was really
    // written; text without any content gives an empty vector.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    hrtest::TempDir dir;
};

// Every line on standard error is a log line or the continuation of one.
TEST_F(Game, PassingScriptExits0WithLogLines) {
    const Outcome o = Run({"--script", Script("# start\nwait 1\nexpect log loaded\ndump\n")});
    EXPECT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> out = Lines(o.out);
    // Of the script's lines only `dump` writes to standard output, one JSON object on one line.
    ASSERT_EQ(out.size(), 1u) << o.out;
    const nlohmann::json dump = nlohmann::json::parse(out[0]);
    EXPECT_NEAR(dump.at("time").get<double>(), 1.0, 1e-9);
    EXPECT_EQ(dump.at("timeScale"), 1);
    EXPECT_TRUE(dump.at("scene").is_string());
    // A log line starts with the time to three decimals and a level, as in "1.000 INFO Run ended";
    // a continuation starts with two spaces. Anything else, such as a stray library message, fails
    // the match.
    const std::regex logLine(R"(^(\d+\.\d{3} (INFO|ERROR) .*|  .*)$)");
    const std::vector<std::string> err = Lines(o.err);
    ASSERT_FALSE(err.empty());
    for (const std::string& l : err)
        EXPECT_TRUE(std::regex_match(l, logLine)) << l;
    // The `wait 1` is what sets the end time, as the other script lines take no game time.
    EXPECT_EQ(err.back(), "1.000 INFO Run ended at 1.000000 s");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("data"))) << "the data directory is made";
}

TEST_F(Game, FailingExpectationExits1NamingTheLine) {
    const Outcome o = Run({"--script", Script("wait 0.5\nexpect scene NoSuchScene\ndump\n")});
    EXPECT_EQ(o.status, 1);
    // The fragment stops at the opening quote, so the test does not depend on which scene is
    // showing after half a second.
    EXPECT_NE(o.err.find("haulroute: script line 2 (expect scene NoSuchScene): scene is '"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(o.out, "") << "the line after the failure never ran";
}

// The exit dialog's Yes quits the game; the line after it never runs, so the run fails
// naming Yes as the last line run.
TEST_F(Game, QuitBeforeTheLastLineExits1NamingTheLastLineRun) {
    const std::string tour = hrtest::ReadFile(HR_SCENARIOS_DIR "/exitdialog.hrs");
    ASSERT_NE(tour.find("ExitYesBtn"), std::string::npos);
    // The number of newlines is the number of the last line, provided the tour ends with the click
    // on Yes and a newline. The dump appended below is then line yesLine + 1, the one that must
    // not run.
    const int yesLine = static_cast<int>(std::count(tour.begin(), tour.end(), '\n'));
    const Outcome o = Run({"--script", Script(tour + "dump\n")});
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("INFO Application quit"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("haulroute: script line " + std::to_string(yesLine) +
                         " (click MainMenuCanvas/ExitDialog/ExitYesBtn) was the last to run"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(o.out, "") << "the dump never ran";
    std::filesystem::remove_all(dir.File("data"));  // the consent dialog again
    EXPECT_EQ(Run({"--script", Script(tour)}).status, 0) << "quitting on the last line passes";
}

TEST_F(Game, ScriptFromStandardInput) {
    const Outcome o = Run({"--script", "-"}, "frames 2\ndump\n");
    EXPECT_EQ(o.status, 0) << o.err;
    // Two frames take 0.033 s of game time. The exact comparison works because the printed text
    // and the literal are the same decimal and so give the same double.
    EXPECT_EQ(nlohmann::json::parse(o.out).at("time").get<double>(), 0.033);
}

// A long run's memory does not grow with its log: the log expectations are answered, yet
// the run holds no entry, with or without such lines in the script.
TEST_F(Game, RunKeepsNoLogEntriesInMemory) {
    // The first pass has no log expectation and the second has one that must be found, so both
    // ways through the log handling have to end with no entry kept.
    for (const std::string expectation : {"", "expect log Initialization success\n"}) {
        const Outcome o = Run({"--script", Script("wait 5\n" + expectation + "dump\n")});
        ASSERT_EQ(o.status, 0) << expectation << o.err;
        EXPECT_GT(std::count(o.err.begin(), o.err.end(), '\n'), 10) << "the run logs";
        EXPECT_EQ(nlohmann::json::parse(o.out).at("logEntriesKept"), 0) << expectation;
    }
    // The counterpart of the loop: since no entries are held, a run that simply passed each log
    // expectation would go unnoticed without a line that must not be found.
    const Outcome missing = Run({"--script", Script("wait 1\nexpect log no such line\n")});
    EXPECT_EQ(missing.status, 1) << missing.err;
}

// Bad usage, an unreadable script or a bad line: status 2 and not one frame runs.
struct UsageCase {
    // Becomes the last part of the test's name, so it has to be unique within the suite and made
    // of letters, digits and underscores.
    const char* name;
    // "SCRIPT" stands for a script file holding `script`; "TMP/" starts a path in the test's
    // directory (anywhere in an argument or the error), where "stdin" is a file and "bad.json" and
    // "deep.json" are malformed settings.
    std::vector<std::string> args;
    // Written to a file only when an argument is exactly "SCRIPT"; otherwise it has no effect.
    const char* script;
    // The text on standard input, which is also the content of the "stdin" file that some
    // arguments name.
    const char* input;
    // A fragment that must occur in standard error, not the whole message.
    const char* error;
    // GoogleTest finds this function by the argument's type and prints the name for a failing case
    // instead of the bytes of the struct.
    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class BadUsage : public Game, public ::testing::WithParamInterface<UsageCase> {
  protected:
    // Replaces each "TMP/" wherever it stands, so "--settings=TMP/bad.json" works as well as a
    // path of its own. The expected error goes through the same function and so names the same
    // path as the program does.
    std::string InTestDir(std::string text) const {
        for (size_t at; (at = text.find("TMP/")) != std::string::npos;)
            text.replace(at, 4, dir.path() + "/");
        return text;
    }
};

TEST_P(BadUsage, Exits2BeforeAnythingRuns) {
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args) {
        // The script's path is put in before the directory is filled in, and only when the whole
        // argument is "SCRIPT", so "--script=" cases are left as they are.
        if (a == "SCRIPT") a = Script(GetParam().script);
        a = InTestDir(a);
    }
    // The text breaks off after the key, so it is no complete JSON document.
    hrtest::WriteFile(dir.File("bad.json"), "{\"runtime\": ");
    // The brackets balance, 100000 opened and 100000 closed, so the depth is the one thing for the
    // reader to object to.
    hrtest::WriteFile(dir.File("deep.json"),
                      "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
    // The first link leads to the file that Run writes just before the program starts. The second
    // leads into the folder "none", which is never made, so it stays dangling and paths such as
    // TMP/none/game.log cannot be opened.
    std::filesystem::create_symlink(dir.File("stdin"), dir.File("link.xml"));
    std::filesystem::create_symlink(dir.File("none/r.xml"), dir.File("dangling.xml"));
    // Made beforehand because one case names this folder as the JUnit report.
    std::filesystem::create_directories(dir.File("data"));
    const Outcome o = Run(args, GetParam().input);
    EXPECT_EQ(o.status, 2);
    const std::string error = InTestDir(GetParam().error);
    EXPECT_NE(o.err.find(error), std::string::npos) << o.err;
    // A line of the log carries its level between spaces, so finding neither level shows that the
    // error came before the log had anything to say.
    EXPECT_EQ(o.err.find(" INFO "), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find(" ERROR "), std::string::npos) << "one message, no log: " << o.err;
    EXPECT_EQ(o.out, "");
}

// Some cases lean on the "stdin" file: SettingsNotAnObject reads its `input`, the valid JSON [1],
// as settings, and DataDirUnderAFile asks for a folder beneath it, which cannot be made because it
// is a regular file. The two zero and half cases of --draw-every try a number below the range and
// one that is not whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadUsage,
    ::testing::Values(
        UsageCase{"UnknownOption", {"--bogus"}, "", "", "haulroute: unknown option --bogus"},
        UsageCase{"SecondsNotANumber",
                  {"--seconds", "abc"},
                  "",
                  "",
                  "--seconds needs a number of seconds"},
        UsageCase{"SecondsMissing", {"--seconds"}, "", "", "--seconds needs a number of seconds"},
        UsageCase{"DrawEveryZero",
                  {"--draw-every", "0"},
                  "",
                  "",
                  "--draw-every needs a whole number of frames from 1 to 1000"},
        UsageCase{"DrawEveryHalf",
                  {"--draw-every", "2.5"},
                  "",
                  "",
                  "--draw-every needs a whole number of frames from 1 to 1000"},
        UsageCase{"LogMissing", {"--log"}, "", "", "--log needs a file"},
        UsageCase{"UnreadableScript",
                  {"--script", "/nonexistent/x.hrs"},
                  "",
                  "",
                  "haulroute: cannot read script /nonexistent/x.hrs"},
        UsageCase{"UnknownCommand",
                  {"--script", "SCRIPT"},
                  "wait 1\nfly away\n",
                  "",
                  "script line 2: unknown command 'fly'"},
        UsageCase{"MalformedLine",
                  {"--script", "SCRIPT"},
                  "# comment\nframes x\n",
                  "",
                  "script.hrs: script line 2: expected a whole number of frames"},
        UsageCase{"ScriptLineWithTerminalEscape",
                  {"--script", "SCRIPT"},
                  "\x1b[2Jfly\x9b\n",
                  "",
                  "unknown command '\\x1b[2Jfly\\x9b'"},
        UsageCase{"SettingsMissing",
                  {"--settings", "TMP/none.json"},
                  "",
                  "",
                  "haulroute: Settings file TMP/none.json cannot be read"},
        UsageCase{"SettingsMalformed",
                  {"--settings=TMP/bad.json"},
                  "",
                  "",
                  "haulroute: Settings file TMP/bad.json is not valid JSON"},
        UsageCase{"SettingsNestedTooDeep",
                  {"--settings", "TMP/deep.json"},
                  "",
                  "",
                  "is not valid JSON: it nests deeper than 512 levels"},
        UsageCase{"SettingsNotAnObject",
                  {"--settings", "TMP/stdin"},
                  "[1]",
                  "[1]",
                  "does not hold a JSON object"},
        UsageCase{"DataDirUnderAFile",
                  {"--data-dir", "TMP/stdin/data"},
                  "",
                  "",
                  "haulroute: the data directory TMP/stdin/data cannot be made"},
        UsageCase{"LogUnwritable",
                  {"--log", "TMP/none/game.log"},
                  "",
                  "",
                  "haulroute: cannot write the log file TMP/none/game.log: No such file"},
        UsageCase{"LogEmptyInline", {"--log="}, "", "", "--log needs a file"},
        UsageCase{"FlagWithValue", {"--offline=yes"}, "", "", "--offline takes no value"},
        UsageCase{"QuietWithValue", {"--quiet=1"}, "", "", "--quiet takes no value"},
        UsageCase{"HelpWithValue", {"--help=all"}, "", "", "--help takes no value"},
        UsageCase{"VersionWithEmptyValue", {"--version="}, "", "", "--version takes no value"},
        UsageCase{"EmptyDataDir", {"--data-dir", ""}, "", "", "--data-dir needs a directory"},
        UsageCase{"EmptyScript", {"--script", ""}, "", "", "--script needs a file"},
        UsageCase{"EmptyScriptInline", {"--script="}, "", "", "--script needs a file"},
        UsageCase{"EmptySettings", {"--settings", ""}, "", "", "--settings needs a file"},
        UsageCase{"EmptyLog", {"--log", ""}, "", "", "--log needs a file"},
        UsageCase{"EmptySeconds", {"--seconds", ""}, "", "", "--seconds needs a number of seconds"},
        UsageCase{"EmptyWindow", {"--window="}, "", "", "--window needs a size WxH"},
        UsageCase{"EmptyDrawEvery", {"--draw-every", ""}, "", "", "--draw-every needs a whole"},
        UsageCase{"EmptyJUnit",
                  {"--script", "SCRIPT", "--junit", ""},
                  "wait 1\n",
                  "",
                  "--junit needs a file"},
        UsageCase{
            "JUnitThroughALinkToAFile",
            {"--script", "SCRIPT", "--junit", "TMP/link.xml"},
            "wait 1\n",
            "",
            "cannot write the JUnit report TMP/link.xml: TMP/link.xml is a symbolic link to a "
            "file: name the file itself"},
        UsageCase{"JUnitThroughADanglingLink",
                  {"--script", "SCRIPT", "--junit", "TMP/dangling.xml"},
                  "wait 1\n",
                  "",
                  "TMP/dangling.xml is a symbolic link to nothing"},
        UsageCase{"JUnitIntoAFolder",
                  {"--script", "SCRIPT", "--junit", "TMP/data"},
                  "wait 1\n",
                  "",
                  "TMP/data is a folder"},
        UsageCase{"PrintAndPushAdConfig",
                  {"--print-ad-config", "--push-ad-config"},
                  "",
                  "",
                  "--print-ad-config and --push-ad-config cannot be used together"},
        UsageCase{"JUnitWithoutScript", {"--junit", "TMP/r.xml"}, "", "", "--junit needs --script"},
        UsageCase{"JUnitUnwritable",
                  {"--script", "SCRIPT", "--junit", "TMP/none/r.xml"},
                  "wait 1\n",
                  "",
                  "haulroute: cannot write the JUnit report TMP/none/r.xml: "},
        UsageCase{"WaitBeyondAVirtualDay",
                  {"--script", "SCRIPT"},
                  "wait 1\nwait 1e308\n",
                  "",
                  "script line 2: expected a number of seconds up to a virtual day"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Game, SecondsStopsTheRun) {
    // With neither a script nor input, the option alone has to end the run; without that the test
    // would wait for the program forever.
    const Outcome o = Run({"--seconds", "2.5"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Lines(o.err).back(), "2.500 INFO Run ended at 2.500000 s");
}

TEST_F(Game, OfflineUntilTheScriptSaysOtherwise) {
    // The option sets the state at the start and the script changes it later, so the same question
    // is asked before and after `network on`.
    const Outcome o = Run({"--offline", "--script", "-"}, "dump\nnetwork on\ndump\n");
    EXPECT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> out = Lines(o.out);
    ASSERT_EQ(out.size(), 2u) << o.out;
    EXPECT_EQ(nlohmann::json::parse(out[0]).at("reachability"), "NotReachable");
    EXPECT_EQ(nlohmann::json::parse(out[1]).at("reachability"), "ReachableViaLocalAreaNetwork");
}

// The log file holds the same lines as standard error, appended run after run.
TEST_F(Game, LogFileGetsTheLog) {
    const std::string log = dir.File("game.log");
    const Outcome first = Run({"--log", log, "--seconds", "1"});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(hrtest::ReadFile(log), first.err);
    const Outcome second = Run({"--log", log, "--seconds", "1"});
    // A log that was truncated at the start of the second run would hold second.err alone.
    EXPECT_EQ(hrtest::ReadFile(log), first.err + second.err);
}

// Options written "--name=value" mean what "--name value" means. The overlay's setting of the
// wrong type is named once and its default used.
TEST_F(Game, OptionsTakeTheirValueAfterAnEqualsSign) {
    hrtest::WriteFile(dir.File("overlay.json"), R"({"runtime": {"sceneLoadSeconds": "slow"}})");
    const std::string log = dir.File("game.log");
    // Run has already put a --data-dir in front of these options, so the check for "other" below
    // also shows that the later of two values is used.
    const Outcome o = Run({"--seconds=1.5", "--settings=" + dir.File("overlay.json"),
                           "--log=" + log, "--data-dir=" + dir.File("other")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Lines(o.err).back(), "1.500 INFO Run ended at 1.500000 s");
    EXPECT_EQ(hrtest::ReadFile(log), o.err);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("other")));
    const std::string named =
        "ERROR Setting runtime.sceneLoadSeconds holds string, not a number; the default is used";
    EXPECT_NE(o.err.find(named), std::string::npos) << o.err;
    // The first and the last match are at the same place only when there is one match; the
    // expectation above rules out that both are missing.
    EXPECT_EQ(o.err.find(named), o.err.rfind(named)) << "named once";
}

// The report names each expectation by its line, with the failure's message and the lines
// the run never reached; `wait until` cases take the virtual seconds they waited.
TEST_F(Game, JUnitReportOfTheExpectations) {
    const std::string script = Script(
        "wait until log Consent: the dialog is shown timeout 2\n"
        "expect active ConsentCanvas/ConsentDialog\n"
        "expect new log Consent: the dialog is shown\n"
        "expect scene Splash\n");
    const std::string report = dir.File("report.xml");
    const Outcome o = Run({"--script", script, "--junit", report});
    EXPECT_EQ(o.status, 1) << o.err;
    std::string xml = hrtest::ReadFile(report);
    // The wait takes a little over 0.1 virtual seconds and the test does not fix the last two
    // digits. It reads them from the report and then requires the same time everywhere it belongs.
    const std::regex waited("time=\"(0\\.1\\d\\d)\"");
    std::smatch seconds;
    ASSERT_TRUE(std::regex_search(xml, seconds, waited)) << xml;
    const std::string t = seconds[1];
    // The path goes into XML attributes, so the expected text has to be escaped in the same way as
    // the report.
    const std::string name = hr::XmlEscaped(script);
    EXPECT_EQ(
        xml,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<testsuites name=\"haulroute\" tests=\"4\" failures=\"1\" errors=\"0\" "
        "skipped=\"1\" time=\"" +
            t +
            "\">\n"
            "  <testsuite name=\"" +
            name +
            "\" tests=\"4\" failures=\"1\" errors=\"0\" "
            "skipped=\"1\" time=\"" +
            t +
            "\">\n"
            "    <testcase classname=\"" +
            name +
            "\" name=\"line 1: wait until log Consent: "
            "the dialog is shown timeout 2\" file=\"" +
            name + "\" line=\"1\" time=\"" + t +
            "\"/>\n"
            "    <testcase classname=\"" +
            name +
            "\" name=\"line 2: expect active "
            "ConsentCanvas/ConsentDialog\" file=\"" +
            name +
            "\" line=\"2\" time=\"0.000\"/>\n"
            "    <testcase classname=\"" +
            name +
            "\" name=\"line 3: expect new log Consent: "
            "the dialog is shown\" file=\"" +
            name +
            "\" line=\"3\" time=\"0.000\">\n"
            "      <failure message=\"no log entry since the previous expectation contains "
            "&apos;Consent: the dialog is shown&apos;\">script line 3 (expect new log Consent: "
            "the dialog is shown): no log entry since the previous expectation contains "
            "&apos;Consent: the dialog is shown&apos;</failure>\n"
            "    </testcase>\n"
            "    <testcase classname=\"" +
            name +
            "\" name=\"line 4: expect scene Splash\" "
            "file=\"" +
            name +
            "\" line=\"4\" time=\"0.000\">\n"
            "      <skipped message=\"not reached: the run stopped at line 3\"/>\n"
            "    </testcase>\n"
            "  </testsuite>\n"
            "</testsuites>\n");

    // A script that does not parse still leaves a report, naming why.
    const Outcome bad = Run({"--script", Script("expect scene Startup\nfly\n"), "--junit", report});
    // Script reused the same path, so `name` is still right for this report. The status is that of
    // a usage error, yet the file has to hold the new reason and not the first run's results.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(hrtest::ReadFile(report).find("<error message=\"" + name +
                                            ": script line 2: unknown command &apos;fly&apos;\">"),
              std::string::npos)
        << hrtest::ReadFile(report);
}

// The run keeps only what its log expectations ask about, `wait until` and `expect new log`
// among them, and still tells old entries from new ones.
TEST_F(Game, NewLogAndWaitUntilWithTheBoundedLog) {
    const Outcome o = Run({"--script", "-"},
                          "wait 0.5\n"
                          "expect new log Consent: the dialog is shown\n"
                          "click ConsentCanvas/ConsentDialog/AcceptBtn\n"
                          "wait until new log Consent: given and stored timeout 1\n"
                          "wait until scene Splash timeout 5\n"
                          "expect log Consent: the dialog is shown\n"
                          "expect new log Consent: the dialog is shown\n");
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_NE(o.err.find("haulroute: script line 7 (expect new log Consent: the dialog is shown): "
                         "no log entry since the previous expectation contains"),
              std::string::npos)
        << o.err;
}

// A shipped settings file that cannot be read is one error line, and the game plays on its
// built-in defaults: from the consent dialog on to the main menu, never held on a FIFO.
TEST_F(Game, UnreadableSettingsFileIsOneLineAndTheGameStillStarts) {
    namespace fs = std::filesystem;
    // Each row puts a different kind of obstacle at the path of settings.json. The FIFO has no
    // writer, so a plain blocking open for reading would never return and the test would hang.
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
    } rows[] = {
        {"not JSON", [](const std::string& f) { hrtest::WriteFile(f, "{ broken"); }},
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }},
        {"a directory", [](const std::string& f) { fs::create_directory(f); }},
        {"too large",
         [](const std::string& f) {
             hrtest::WriteFile(f, "{}");
             // One byte over the limit is the smallest size that must be refused.
             fs::resize_file(f, hr::kMaxFileBytes + 1);  // sparse: no disk taken
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row gets its own copy of the assets, so nothing left by one obstacle can reach the
        // next and the shipped folder is not touched.
        const std::string assets = dir.File(std::string("assets-") + r.what);
        fs::copy(HR_ASSETS_DIR, assets, fs::copy_options::recursive);
        fs::remove(assets + "/settings.json");
        r.make(assets + "/settings.json");
        // The script clicks the consent dialog's button, so the consent stored by the previous
        // row's run has to go or the dialog would not be there.
        fs::remove_all(dir.File("data"));
        ::setenv("HAULROUTE_ASSETS", assets.c_str(), 1);
        // The variable set in this process reaches the game because Spawn copies the current
        // environment; it is removed again right after the run so that later tests see the shipped
        // assets.
        const Outcome o =
            Run({"--script", Script("wait 0.2\nclick ConsentCanvas/ConsentDialog/AcceptBtn\n"
                                    "wait until scene MainMenu timeout 20\n")});
        ::unsetenv("HAULROUTE_ASSETS");
        EXPECT_EQ(o.status, 0) << o.err;
        int lines = 0;
        // Both texts have to be on the same line to count: each line adds 1 or 0 to the sum, and
        // the error must be there once and not be repeated.
        for (const std::string& l : Lines(o.err))
            lines += l.find("Settings file " + assets + "/settings.json") != std::string::npos &&
                     l.find("the game runs on its built-in defaults") != std::string::npos;
        EXPECT_EQ(lines, 1) << o.err;
    }
}

TEST_F(Game, VersionAndHelp) {
    const Outcome v = Run({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, std::string("haulroute ") + HR_VERSION + "\n");
    const Outcome h = Run({"--help"});
    EXPECT_EQ(h.status, 0);
    // Samples from the options, the script commands and the conditions; the rest of the help may
    // change its wording without failing the test.
    for (const char* text :
         {"usage: haulroute", "--data-dir DIR", "--junit FILE", "expect text PATH TEXT",
          "slide PATH VALUE", "app resume", "wait until CONDITION [timeout S]", "tree [PATH]"})
        EXPECT_NE(h.out.find(text), std::string::npos) << text;
}

// What every program takes alike: the short forms, no value where none is taken, and a
// standard output that cannot be written fails the program with one line saying so.
struct CommonCase {
    // Used as the test's name, under the same limits as in UsageCase.
    const char* name;
    // Either the game or the ad-configuration server, by its full path.
    const char* program;
    // "TMP/" starts a path in the test's directory.
    std::vector<std::string> args;
    const char* input;
    const char* out;  // standard output: "" a file of the test's
    int status;
    // Searched in both streams joined together, since help goes to standard output and complaints
    // to standard error. The case does not say which of the two it was.
    const char* text;  // found in standard output or standard error
    // Lets GoogleTest print the name of the case instead of its bytes.
    friend void PrintTo(const CommonCase& c, std::ostream* os) { *os << c.name; }
};

class CommonOptions : public Game, public ::testing::WithParamInterface<CommonCase> {};

TEST_P(CommonOptions, BehaveAlikeInEveryProgram) {
    const CommonCase& c = GetParam();
    // RunProgram is used and not Run, because the server does not share the game's fixed options;
    // the case that plays a script brings its own --headless and --data-dir.
    std::vector<std::string> args{c.program};
    for (std::string a : c.args) {
        // Cuts off the four characters of "TMP/", so "TMP/data" becomes the file "data" of the
        // test's directory.
        if (a.starts_with("TMP/")) a = dir.File(a.substr(4));
        args.push_back(a);
    }
    const Outcome o = RunProgram(args, c.input, c.out);
    EXPECT_EQ(o.status, c.status) << o.err;
    EXPECT_NE((o.out + o.err).find(c.text), std::string::npos) << o.out << o.err;
    // In these cases status 1 stands for an output that could not be written, and counting
    // newlines checks that the failure is told once. Usage errors end with 2 and are not held to
    // one line.
    if (c.status == 1) {
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << "one line: " << o.err;
    }
}

const char* const kGame = HR_GAME_EXE;
const char* const kServer = HR_ADSERVER_EXE;
// Kept as strings that last for the whole program because the cases hold only their c_str()
// pointers; a temporary would leave those dangling.
const std::string kGameVersion = std::string("haulroute ") + HR_VERSION + "\n";
const std::string kServerVersion = std::string("haulroute-adserver ") + HR_VERSION + "\n";
// A Linux device that can be opened like a file but fails each write with "No space left on
// device", so a full disk can be tried without filling one.
const char* const kFull = "/dev/full";
const char* const kNoSpace = "cannot write to standard output: No space left on device";

// The full-disk cases cover text printed at once, such as the help, as well as a script's output
// while the game runs. That last one needs --quiet, since ordinary log lines would break the count
// of one line on standard error.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommonOptions,
    ::testing::Values(
        CommonCase{"GameShortHelp", kGame, {"-h"}, "", "", 0, "usage: haulroute [--headless]"},
        CommonCase{"GameShortVersion", kGame, {"-V"}, "", "", 0, kGameVersion.c_str()},
        CommonCase{"ServerShortHelp", kServer, {"-h"}, "", "", 0, "usage: haulroute-adserver"},
        CommonCase{"ServerShortVersion", kServer, {"-V"}, "", "", 0, kServerVersion.c_str()},
        CommonCase{"ServerLongVersion", kServer, {"--version"}, "", "", 0, kServerVersion.c_str()},
        CommonCase{"ServerVersionWithValue",
                   kServer,
                   {"--version=2"},
                   "",
                   "",
                   2,
                   "haulroute-adserver: --version takes no value"},
        CommonCase{"ServerEmptyStore", kServer, {"--store="}, "", "", 2, "--store needs a value"},
        CommonCase{"ServerEmptyPort", kServer, {"--port", ""}, "", "", 2, "--port needs a value"},
        CommonCase{"GameHelpToAFullDisk", kGame, {"--help"}, "", kFull, 1, kNoSpace},
        CommonCase{"GameVersionToAFullDisk", kGame, {"-V"}, "", kFull, 1, kNoSpace},
        CommonCase{"ServerHelpToAFullDisk",
                   kServer,
                   {"--help"},
                   "",
                   kFull,
                   1,
                   "haulroute-adserver: cannot write to standard output: No space left"},
        CommonCase{"ServerVersionToAFullDisk", kServer, {"-V"}, "", kFull, 1, kNoSpace},
        CommonCase{"ScriptOutputToAFullDisk",
                   kGame,
                   {"--headless", "--quiet", "--data-dir", "TMP/data", "--script", "-"},
                   "dump\n",
                   kFull,
                   1,
                   "haulroute: cannot write to standard output"}),
    [](const auto& info) { return std::string(info.param.name); });

// A log file that stops taking lines is named once, the run goes on, and it fails.
TEST_F(Game, LogWriteFailureIsReportedOnceAndFailsTheRun) {
    // The device opens without trouble, so the failure comes while the run is under way. That is
    // why the status is 1 here and not the 2 of a log file that cannot be opened.
    const Outcome o = Run({"--log", "/dev/full", "--seconds", "2"});
    EXPECT_EQ(o.status, 1);
    const std::string named =
        "haulroute: cannot write the log file /dev/full: No space left on device\n";
    ASSERT_NE(o.err.find(named), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find(named), o.err.rfind(named)) << "named once";
    EXPECT_NE(o.err.find("INFO Run ended at 2.000000 s"), std::string::npos) << "the run went on";
}

// --quiet leaves only the errors on standard error; the log file still gets every entry.
TEST_F(Game, QuietKeepsOnlyErrorsOnStandardError) {
    // A setting of the wrong type is an error in the log that does not fail the run, which gives
    // --quiet something to let through while the status stays 0.
    hrtest::WriteFile(dir.File("overlay.json"), R"({"runtime": {"sceneLoadSeconds": "slow"}})");
    const std::string log = dir.File("game.log");
    const Outcome o =
        Run({"--quiet", "--log", log, "--settings", dir.File("overlay.json"), "--seconds", "1"});
    EXPECT_EQ(o.status, 0) << o.err;
    const std::vector<std::string> err = Lines(o.err);
    ASSERT_FALSE(err.empty()) << "the overlay's error is shown";
    // The lines with two leading spaces continue an error and have to stay with it; an INFO line
    // would fail here.
    for (const std::string& l : err)
        EXPECT_TRUE(l.find(" ERROR ") != std::string::npos || l.starts_with("  ")) << l;
    const std::string all = hrtest::ReadFile(log);
    EXPECT_NE(all.find(" INFO Run ended at 1.000000 s"), std::string::npos) << all;
    for (const std::string& l : err)
        EXPECT_NE(all.find(l), std::string::npos) << "the log file has the errors too: " << l;
}

// A script and --seconds both bound the run: the first to end ends it, and a script cut short
// fails, naming the line it was at.
TEST_F(Game, SecondsAndScriptBothBoundTheRun) {
    // Each row gives a limit and a script, then the expected status, message and end time. In the
    // first, `wait 5` is cut at 2 s and fails; in the last, `wait 2` ends exactly at the limit and
    // counts as finished, so a tie goes to the script.
    struct Case {
        const char* seconds;
        const char* script;
        int status;
        const char* error;  // on standard error ("" for none)
        // Tells which of the two ended the run: the limit's time in the first two rows, the
        // script's own in the others.
        const char* ended;
    } cases[] = {
        {"2", "wait 5\ndump\n", 1, "haulroute: --seconds 2 ran out at script line 1 (wait 5)",
         "Run ended at 2.000000 s"},
        {"1.5", "wait 1\nwait until scene NoSuchScene timeout 5\n", 1,
         "haulroute: --seconds 1.5 ran out at script line 2 (wait until scene NoSuchScene "
         "timeout 5)",
         "Run ended at 1.500000 s"},
        {"2", "wait 1\n", 0, "", "Run ended at 1.000000 s"},
        {"2", "wait 2\n", 0, "", "Run ended at 2.000000 s"},
    };
    for (const Case& c : cases) {
        const Outcome o = Run({"--seconds", c.seconds, "--script", Script(c.script)});
        EXPECT_EQ(o.status, c.status) << c.script << o.err;
        if (*c.error) {
            EXPECT_NE(o.err.find(c.error), std::string::npos) << o.err;
        } else {
            // The program's own messages start with this prefix and log lines do not, so its
            // absence means that no complaint was made.
            EXPECT_EQ(o.err.find("haulroute: "), std::string::npos) << o.err;
        }
        EXPECT_NE(o.err.find(c.ended), std::string::npos) << c.script << o.err;
        EXPECT_EQ(o.out, "") << "the dump after the cut never ran";
    }
}

// A script's text as it may come: a byte order mark before the first line is skipped, and
// an error about a very long line quotes its first 200 characters.
TEST_F(Game, ByteOrderMarkAndLongLines) {
    // These are the three bytes of the UTF-8 byte order mark. Left in place they would become part
    // of the first word, and `frames` would be an unknown command.
    const std::string bom = "\xEF\xBB\xBF";
    // A script file is read whole before the run and standard input line by line, so the mark has
    // to be skipped in both.
    for (const std::string source : {"file", "-"}) {
        const std::string text = bom + "frames 2\ndump\n";
        const Outcome o =
            source == "-" ? Run({"--script", "-"}, text) : Run({"--script", Script(text)});
        EXPECT_EQ(o.status, 0) << source << o.err;
        EXPECT_EQ(nlohmann::json::parse(o.out).at("time").get<double>(), 0.033) << source;
    }
    // One million bytes is below the bound of 1048576 for a line, so the line is read in full and
    // refused for its command, not for its length.
    const std::string megabyte(1000000, 'x');
    const Outcome longLine = Run({"--script", Script("frames 1\n" + megabyte + "\n")});
    EXPECT_EQ(longLine.status, 2);
    EXPECT_NE(longLine.err.find("script line 2: unknown command '" + std::string(200, 'x') +
                                " ... (1000000 bytes in all)'"),
              std::string::npos)
        << longLine.err.substr(0, 400);
    // The quoted 200 characters and the notes around them fit easily; a message that carried the
    // whole line would be a megabyte long.
    EXPECT_LT(longLine.err.size(), 2000u);
    // Failing when it runs, the line is quoted so too (200 characters, not bytes).
    std::string twoByte;
    // Each round adds one character of two bytes. The line is thus 13 + 2 * 100000 = 200013 bytes
    // long, the size the message must name.
    for (int i = 0; i < 100000; ++i)
        twoByte += "\xC3\xA9";
    const Outcome failing = Run({"--script", Script("expect scene " + twoByte + "\n")});
    EXPECT_EQ(failing.status, 1);
    std::string quoted = "expect scene ";
    // "expect scene " takes 13 of the 200 quoted characters, which leaves 187. A cut by bytes
    // would stop after 93 of them, in the middle of the next.
    for (int i = 0; i < 187; ++i)
        quoted += "\xC3\xA9";
    EXPECT_NE(failing.err.find("script line 1 (" + quoted + " ... (200013 bytes in all))"),
              std::string::npos)
        << failing.err.substr(0, 600);
    // A line without end from standard input stops at a bound, not at the end of memory.
    const Outcome endless = Run({"--script", "-"}, std::string(3 << 20, 'y'));
    // The input is 3 << 20 = 3145728 bytes without a newline, three times the bound, so the reader
    // has to give up before it has found the end of the line.
    EXPECT_EQ(endless.status, 2);
    EXPECT_NE(endless.err.find("-: script line 1 is longer than 1048576 bytes: yyyy"),
              std::string::npos)
        << endless.err.substr(0, 400);
}

// From standard input each line runs as it arrives: a harness reads the answer to one line
// before it writes the next. A bad line ends the run there.
TEST_F(Game, ScriptFromAPipeRunsEachLineAsItArrives) {
    // In each pair, [0] is the end to read from and [1] the end to write to: the test writes to
    // toGame[1] and reads the answers from fromGame[0].
    int toGame[2], fromGame[2];
    ASSERT_EQ(::pipe(toGame), 0);
    ASSERT_EQ(::pipe(fromGame), 0);
    std::string data = dir.File("data");
    // With --quiet the log stays out of the error file, and "-" as the script makes the game read
    // the pipe.
    std::vector<std::string> args{HR_GAME_EXE, "--headless", "--quiet", "--data-dir",
                                  data,        "--script",   "-"};
    std::vector<char*> argv = NullEnded(args);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_adddup2(&io, toGame[0], 0);
    posix_spawn_file_actions_adddup2(&io, fromGame[1], 1);
    posix_spawn_file_actions_addopen(&io, 2, dir.File("stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The child closes the test's ends. If it kept toGame[1], its own standard input would still
    // have a writer and would never come to an end, even after the test has closed its copy.
    posix_spawn_file_actions_addclose(&io, toGame[1]);
    posix_spawn_file_actions_addclose(&io, fromGame[0]);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ), 0);
    // After this the test closes the child's two ends. With fromGame[1] still open here, reading
    // would never report the end of the output once the game has gone.
    posix_spawn_file_actions_destroy(&io);
    ::close(toGame[0]);
    ::close(fromGame[1]);
    // One line of the game's output, waiting at most 30 s for it.
    std::string pending;
    // Bytes beyond the first newline stay in `pending` for the next call, since one read may bring
    // several lines or part of one. On a timeout or at the end the result is a text in
    // parentheses, which the checks for a leading "{" refuse.
    auto readLine = [&]() -> std::string {
        for (;;) {
            if (const size_t nl = pending.find('\n'); nl != std::string::npos) {
                std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                return line;
            }
            pollfd p{fromGame[0], POLLIN, 0};
            // poll gives 1 when there is something to read or the other end has closed; a game
            // that waits for more input before it answers gives 0 after 30000 ms.
            if (::poll(&p, 1, 30000) != 1) return "(no answer)";
            char buffer[4096];
            const ssize_t n = ::read(fromGame[0], buffer, sizeof buffer);
            if (n <= 0) return "(end)";
            pending.append(buffer, static_cast<size_t>(n));
        }
    };
    // ASSERT_EQ leaves only this lambda, so a failed write marks the test as failed but the lines
    // after the call still run.
    auto send = [&](const std::string& text) {
        ASSERT_EQ(::write(toGame[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    // The pipe stays open after this, so an answer can come only if the game runs the lines
    // without waiting for the end of its input.
    send("frames 2\ndump\n");
    const std::string first = readLine();
    ASSERT_TRUE(first.starts_with("{")) << first;
    EXPECT_EQ(nlohmann::json::parse(first).at("time").get<double>(), 0.033);
    // Time goes on from the first answer, 0.033 + 1 = 1.033. The entry about the scene was logged
    // before this expectation was known, so the game must not have dropped it.
    send("wait 1\nexpect log Scene 'Startup' loaded\ndump\n");  // logged before the line came
    const std::string second = readLine();
    ASSERT_TRUE(second.starts_with("{")) << second;
    EXPECT_EQ(nlohmann::json::parse(second).at("time").get<double>(), 1.033);
    send("frames x\nframes 1\n");
    ::close(toGame[1]);
    // No further output may come, so the next thing to read is the end of the pipe, which is also
    // the sign that the game has ended.
    EXPECT_EQ(readLine(), "(end)");
    int waited = 0;
    ::waitpid(pid, &waited, 0);
    ::close(fromGame[0]);
    // The same status as for a bad line in a script file, although earlier lines have already run
    // here.
    EXPECT_EQ(WIFEXITED(waited) ? WEXITSTATUS(waited) : -1, 2);
    EXPECT_NE(hrtest::ReadFile(dir.File("stderr"))
                  .find("haulroute: -: script line 6: expected a whole number of frames"),
              std::string::npos)
        << hrtest::ReadFile(dir.File("stderr"));
}

// A program that finds no assets ends at once, one line naming the folder it looked in: a copy
// outside the build tree looks beside itself (../share/haulroute), HAULROUTE_ASSETS elsewhere.
TEST_F(Game, MissingAssetsEndTheProgramWithOneLine) {
    std::filesystem::create_directories(dir.File("copy/bin"));
    // The copy lies in copy/bin, so ../share/haulroute is copy/share/haulroute, the path kept in
    // `copied`. Nothing is there until the end of the test.
    const std::string copy = dir.File("copy/bin/haulroute-headless");
    std::filesystem::copy_file(HR_GAME_EXE, copy);
    std::filesystem::create_directories(dir.File("empty"));
    hrtest::WriteFile(dir.File("file"), "");
    const std::string copied = dir.File("copy/share/haulroute");
    struct Case {
        // `env` is one NAME=value entry or empty for none; `folder` and `why` are the two parts of
        // the message that differ from case to case.
        std::string program, env, folder, why;
    } cases[] = {
        {copy, "", copied, "it is missing"},
        {HR_GAME_EXE, "HAULROUTE_ASSETS=" + dir.File("none"), dir.File("none"), "it is missing"},
        {HR_GAME_EXE, "HAULROUTE_ASSETS=" + dir.File("empty"), dir.File("empty"),
         "settings.json is missing"},
        {HR_GAME_EXE, "HAULROUTE_ASSETS=" + dir.File("file"), dir.File("file"),
         "it is not a folder"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> env;
        // An empty string must not be passed on, as it would become an entry without a name or
        // value in the child's environment.
        if (!c.env.empty()) env.push_back(c.env);
        const Outcome o =
            RunProgram({c.program, "--headless", "--data-dir", dir.File("data"), "--seconds", "1"},
                       "", "", env);
        EXPECT_EQ(o.status, 1) << c.env << o.err;
        // Standard error is compared as a whole, so a second line or a line of the log would fail
        // the case.
        EXPECT_EQ(o.err,
                  "haulroute: the assets folder " + c.folder + " cannot be read: " + c.why + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.File("data"))) << "nothing started";
    }
    // With its assets beside it, the copy plays.
    std::filesystem::create_directories(dir.File("copy/share"));
    // The link is put at the very path the first case found missing, so the run below differs from
    // that case only in having the assets.
    std::filesystem::create_directory_symlink(HR_SCENARIOS_DIR "/../../assets", copied);
    const Outcome o =
        RunProgram({copy, "--headless", "--data-dir", dir.File("data"), "--seconds", "1"});
    EXPECT_EQ(o.status, 0) << o.err;
}

// --junit replaces a regular file only; a FIFO (here through a symbolic link) or a device
// gets the report as a stream and stays what it was; a link to a file is refused untouched.
TEST_F(Game, JUnitReplacesOnlyARegularFile) {
    const std::string script = Script("wait 0.1\nexpect scene Startup\n");
    const std::string file = dir.File("report.xml");
    // The old content has to be gone afterwards, which shows that an existing file is replaced.
    hrtest::WriteFile(file, "old");
    EXPECT_EQ(Run({"--script", script, "--junit", file}).status, 0);
    // symlink_status looks at the path itself and does not follow a link, so the check would
    // notice a link put in the file's place.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
    EXPECT_NE(hrtest::ReadFile(file).find("tests=\"1\" failures=\"0\""), std::string::npos);

    const std::string link = dir.File("link.xml");
    std::filesystem::create_symlink(file, link);
    // The refusal comes with the status of a usage error, so no run takes place and the link and
    // the report of the first run stay as they were.
    const Outcome refused = Run({"--script", script, "--junit", link});
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_NE(hrtest::ReadFile(file).find("tests=\"1\""), std::string::npos) << "untouched";

    const std::string fifo = dir.File("report.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string fifoLink = dir.File("fifo-link.xml");
    std::filesystem::create_symlink(fifo, fifoLink);
    std::string streamed;
    // Opening a FIFO blocks until both ends are there, so the reader has to run beside the game
    // and be started before it. It reads until the writer closes, which is the end of the report.
    std::thread reader([&] {
        std::ifstream in(fifo);
        std::stringstream all;
        all << in.rdbuf();
        streamed = all.str();
    });
    const Outcome throughFifo = Run({"--script", script, "--junit", fifoLink});
    // The join comes before the first look at `streamed`, which the thread writes without a lock.
    reader.join();
    EXPECT_EQ(throughFifo.status, 0) << throughFifo.err;
    // Opening the FIFO a second time, say to try it first, could send a report twice. Equal
    // positions also arise when there is no report at all, which the next expectation rules out.
    EXPECT_EQ(streamed.find("<testsuites "), streamed.rfind("<testsuites ")) << "one report";
    EXPECT_NE(streamed.find("tests=\"1\" failures=\"0\""), std::string::npos) << streamed;
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    // A device must be written to in place; replacing it by a new regular file, as is done for
    // report.xml, would destroy it.
    const Outcome toNull = Run({"--script", script, "--junit", "/dev/null"});
    EXPECT_EQ(toNull.status, 0) << toNull.err;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    const Outcome toFull = Run({"--script", script, "--junit", "/dev/full"});
    // The device opens, so the failure shows only when the report is written, after the script has
    // passed. That gives 1, unlike the 2 for a target refused before the run.
    EXPECT_EQ(toFull.status, 1);
    EXPECT_NE(toFull.err.find("haulroute: cannot write the JUnit report /dev/full: No space left "
                              "on device"),
              std::string::npos)
        << toFull.err;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

}  // namespace
