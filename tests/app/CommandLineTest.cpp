// The `haulroute` program itself: options, scripts and exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>

#include "platform/automation/JUnitReport.h"
#include "platform/core/FileText.h"
#include "support/TestRuntime.h"

extern char** environ;

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the game with `args` (after --headless --data-dir <fresh>), `input` on its standard
// input.
class Game : public ::testing::Test {
  protected:
    Outcome Run(std::vector<std::string> args, const std::string& input = "") {
        hrtest::WriteFile(dir.File("stdin"), input);
        args.insert(args.begin(), {HR_GAME_EXE, "--headless", "--data-dir", dir.File("data")});
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        posix_spawn_file_actions_addopen(&io, 0, dir.File("stdin").c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&io, 1, dir.File("stdout").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&io, 2, dir.File("stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        Outcome o;
        if (posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&io);
        o.out = hrtest::ReadFile(dir.File("stdout"));
        o.err = hrtest::ReadFile(dir.File("stderr"));
        return o;
    }
    std::string Script(const std::string& text) {
        hrtest::WriteFile(dir.File("script.hrs"), text);
        return dir.File("script.hrs");
    }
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
    ASSERT_EQ(out.size(), 1u) << o.out;
    const nlohmann::json dump = nlohmann::json::parse(out[0]);
    EXPECT_NEAR(dump.at("time").get<double>(), 1.0, 1e-9);
    EXPECT_EQ(dump.at("timeScale"), 1);
    EXPECT_TRUE(dump.at("scene").is_string());
    const std::regex logLine(R"(^(\d+\.\d{3} (INFO|ERROR) .*|  .*)$)");
    const std::vector<std::string> err = Lines(o.err);
    ASSERT_FALSE(err.empty());
    for (const std::string& l : err)
        EXPECT_TRUE(std::regex_match(l, logLine)) << l;
    EXPECT_EQ(err.back(), "1.000 INFO Run ended at 1.000000 s");
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("data"))) << "the data directory is made";
}

TEST_F(Game, FailingExpectationExits1NamingTheLine) {
    const Outcome o = Run({"--script", Script("wait 0.5\nexpect scene NoSuchScene\ndump\n")});
    EXPECT_EQ(o.status, 1);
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
    EXPECT_EQ(nlohmann::json::parse(o.out).at("time").get<double>(), 0.033);
}

// A long run's memory does not grow with its log: the log expectations are answered, yet
// the run holds no entry, with or without such lines in the script.
TEST_F(Game, RunKeepsNoLogEntriesInMemory) {
    for (const std::string expectation : {"", "expect log Initialization success\n"}) {
        const Outcome o = Run({"--script", Script("wait 5\n" + expectation + "dump\n")});
        ASSERT_EQ(o.status, 0) << expectation << o.err;
        EXPECT_GT(std::count(o.err.begin(), o.err.end(), '\n'), 10) << "the run logs";
        EXPECT_EQ(nlohmann::json::parse(o.out).at("logEntriesKept"), 0) << expectation;
    }
    const Outcome missing = Run({"--script", Script("wait 1\nexpect log no such line\n")});
    EXPECT_EQ(missing.status, 1) << missing.err;
}

// Bad usage, an unreadable script or a bad line: status 2 and not one frame runs.
struct UsageCase {
    const char* name;
    // "SCRIPT" stands for a script file holding `script`; "TMP/" starts a path in the test's
    // directory (anywhere in an argument or the error), where "stdin" is a file and "bad.json" and
    // "deep.json" are malformed settings.
    std::vector<std::string> args;
    const char* script;
    const char* input;
    const char* error;
    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class BadUsage : public Game, public ::testing::WithParamInterface<UsageCase> {
  protected:
    std::string InTestDir(std::string text) const {
        for (size_t at; (at = text.find("TMP/")) != std::string::npos;)
            text.replace(at, 4, dir.path() + "/");
        return text;
    }
};

TEST_P(BadUsage, Exits2BeforeAnythingRuns) {
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args) {
        if (a == "SCRIPT") a = Script(GetParam().script);
        a = InTestDir(a);
    }
    hrtest::WriteFile(dir.File("bad.json"), "{\"runtime\": ");
    hrtest::WriteFile(dir.File("deep.json"),
                      "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
    const Outcome o = Run(args, GetParam().input);
    EXPECT_EQ(o.status, 2);
    const std::string error = InTestDir(GetParam().error);
    EXPECT_NE(o.err.find(error), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find(" INFO "), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find(" ERROR "), std::string::npos) << "one message, no log: " << o.err;
    EXPECT_EQ(o.out, "");
}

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
                  {"--script", "-"},
                  "",
                  "# comment\nframes x\n",
                  "-: script line 2: expected a whole number of frames"},
        UsageCase{"ScriptLineWithTerminalEscape",
                  {"--script", "-"},
                  "",
                  "\x1b[2Jfly\x9b\n",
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
    const Outcome o = Run({"--seconds", "2.5"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Lines(o.err).back(), "2.500 INFO Run ended at 2.500000 s");
}

TEST_F(Game, OfflineUntilTheScriptSaysOtherwise) {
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
    EXPECT_EQ(hrtest::ReadFile(log), first.err + second.err);
}

// Options written "--name=value" mean what "--name value" means. The overlay's setting of the
// wrong type is named once and its default used.
TEST_F(Game, OptionsTakeTheirValueAfterAnEqualsSign) {
    hrtest::WriteFile(dir.File("overlay.json"), R"({"runtime": {"sceneLoadSeconds": "slow"}})");
    const std::string log = dir.File("game.log");
    const Outcome o = Run({"--seconds=1.5", "--settings=" + dir.File("overlay.json"),
                           "--log=" + log, "--data-dir=" + dir.File("other")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(Lines(o.err).back(), "1.500 INFO Run ended at 1.500000 s");
    EXPECT_EQ(hrtest::ReadFile(log), o.err);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("other")));
    const std::string named =
        "ERROR Setting runtime.sceneLoadSeconds holds string, not a number; the default is used";
    EXPECT_NE(o.err.find(named), std::string::npos) << o.err;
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
    const std::regex waited("time=\"(0\\.1\\d\\d)\"");
    std::smatch seconds;
    ASSERT_TRUE(std::regex_search(xml, seconds, waited)) << xml;
    const std::string t = seconds[1];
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
             fs::resize_file(f, hr::kMaxFileBytes + 1);  // sparse: no disk taken
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string assets = dir.File(std::string("assets-") + r.what);
        fs::copy(HR_ASSETS_DIR, assets, fs::copy_options::recursive);
        fs::remove(assets + "/settings.json");
        r.make(assets + "/settings.json");
        fs::remove_all(dir.File("data"));
        ::setenv("HAULROUTE_ASSETS", assets.c_str(), 1);
        const Outcome o =
            Run({"--script", Script("wait 0.2\nclick ConsentCanvas/ConsentDialog/AcceptBtn\n"
                                    "wait until scene MainMenu timeout 20\n")});
        ::unsetenv("HAULROUTE_ASSETS");
        EXPECT_EQ(o.status, 0) << o.err;
        int lines = 0;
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
    for (const char* text :
         {"usage: haulroute", "--data-dir DIR", "--junit FILE", "expect text PATH TEXT",
          "slide PATH VALUE", "app resume", "wait until CONDITION [timeout S]", "tree [PATH]"})
        EXPECT_NE(h.out.find(text), std::string::npos) << text;
}

}  // namespace
