/*
 * Turns the program's arguments into one run of the game and its exit status. ParseArgs fills an
 * Options; RunCommandLine then prepares what the run needs, in order: report, script, settings,
 * data directory, log file. Only after that does it build the Runtime and take one path: ad
 * configuration tool, par measurement, script, timed run or a loop until quit. The command
 * registry is filled first, as both the help text and the script check read it. Sinks, report and
 * runtime are locals, so their declaration order decides the order of teardown.
 */
#include "app/CommandLine.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AdConfigTool.h"
#include "app/FrontEnd.h"
#include "app/Game.h"
#include "app/ParTool.h"
#include "app/ReportFile.h"
#include "platform/assets/Assets.h"
#include "platform/automation/CommandHelpers.h"
#include "platform/automation/JUnitReport.h"
#include "platform/automation/Script.h"
#include "platform/core/Log.h"
#include "platform/core/ProgramArgs.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/device/FileStore.h"

namespace hr {

namespace {

constexpr const char* kUsage =
    "usage: haulroute [--headless] [--window WxH] [--fullscreen] [--seconds S] [--script FILE]\n"
    "                 [--draw-every N] [--data-dir DIR] [--settings FILE] [--offline]\n"
    "                 [--log FILE] [--junit FILE] [--quiet] [--help] [--version]\n"
    "                 [--print-ad-config | --push-ad-config] [--measure-par]\n"
    "\n"
    "  --headless       no window; frames of 1/60 s of virtual time, as fast as possible\n"
    "  --window WxH     the window's size in pixels (default 1280x720)\n"
    "  --fullscreen     the window covers the screen\n"
    "  --seconds S      stop after S seconds of virtual time\n"
    "  --script FILE    run the automation commands in FILE, then exit ('-': standard input,\n"
    "                   each line as it arrives)\n"
    "  --draw-every N   windowed with --script or --seconds: draw one frame in N (default 1)\n"
    "  --data-dir DIR   the persistent data directory (default $XDG_DATA_HOME/haulroute)\n"
    "  --settings FILE  settings JSON laid over the shipped defaults\n"
    "  --offline        the device reports no network for the whole run\n"
    "  --log FILE       also append the log to FILE\n"
    "  --junit FILE     write a JUnit XML report of the script's expectations to FILE\n"
    "  --quiet          only errors on standard error (the --log file still gets everything)\n"
    "  --print-ad-config  run the ad service's start-up and print the ad configuration in force\n"
    "  --push-ad-config   upload the ad configuration of the settings; print the answer\n"
    "  --measure-par    play every level with the autopilot and write its times into the\n"
    "                   level files' parSeconds (progress kept in a throwaway data directory)\n"
    "  -h, --help       this text, with the automation commands\n"
    "  -V, --version    the game's version\n";

// What a run read from standard input keeps of its log for the lines still to come.
constexpr size_t kRecentLogEntries = 1000;
constexpr size_t kRecentLogBytes = 1 << 20;

// An empty string means the option was not given, which is how RunCommandLine tests script,
// dataDir, settings, log and junit. The defaults are the values of a run without arguments.
struct Options {
    bool headless = false;
    WindowOptions window;
    bool placementGiven = false;  // --window or --fullscreen: the player's size for this run
    // Optional, since 0 is an accepted limit and must differ from no limit at all.
    std::optional<double> seconds;
    std::string script;
    std::string dataDir;
    std::string settings;
    bool offline = false;
    std::string log;
    std::string junit;
    bool quiet = false;
    AdConfigAction adConfig = AdConfigAction::None;
    bool measurePar = false;
};

// Tries XDG_DATA_HOME, then HOME, then a path relative to the working directory. A variable set to
// nothing counts as unset; otherwise an empty XDG_DATA_HOME would give "/haulroute" at the root of
// the file system. With HOME=/home/me alone the result is /home/me/.local/share/haulroute.
std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/haulroute";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/haulroute";
    return "haulroute-data";
}

int Usage(const std::string& error) {
    std::fprintf(stderr, "haulroute: %s\n%s", PrintableText(error).c_str(), kUsage);
    return 2;
}

// A run that cannot start as asked: one line, status 2.
int Refuse(const std::string& error) {
    std::fprintf(stderr, "haulroute: %s\n", PrintableText(error).c_str());
    return 2;
}

// Makes the data directory; "" when it is there and writable, else why not.
std::string MakeDataDir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "the data directory " + dir + " cannot be made: " + ec.message();
    if (!std::filesystem::is_directory(dir, ec))
        return "the data directory " + dir + " is not a directory";
    // Creating files in a directory takes both write and search permission, so W_OK alone would
    // not be enough.
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return "the data directory " + dir + " is not writable: " + std::strerror(errno);
    return "";
}

// Parses argv into `o`; returns -1 to go on, or an exit status.
int ParseArgs(int argc, char** argv, Options& o, const CommandRegistry& registry) {
    ProgramArgs args(argc, argv);
    while (args.Next()) {
        const std::string& a = args.name();
        std::string v;
        if (a == "--help" || a == "--version") {
            // Both options return from inside the loop and never reach the leftover-value check at
            // its end, so it is made here.
            if (const std::string error = args.UnusedValue(); !error.empty()) return Usage(error);
            std::string text = "haulroute " HR_VERSION "\n";
            if (a == "--help") {
                text = std::string(kUsage) + "\nautomation commands:\n";
                for (const std::string& u : registry.Usages())
                    text += "  " + u + "\n";
            }
            return PrintToStdout("haulroute", text);
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--window") {
            int w = 0, h = 0;
            char tail = 0;
            // The trailing %c catches text after the height: "800x600" fills two fields and
            // passes, "800x600p" fills three and "800" one, and both are refused. The width must
            // be 160 to 16384 and the height 120 to 16384.
            if (!args.Value(v) || std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) != 2 ||
                w < 160 || h < 120 || w > 16384 || h > 16384)
                return Usage("--window needs a size WxH (at least 160x120)");
            o.window.width = w;
            o.window.height = h;
            o.placementGiven = true;
        } else if (a == "--fullscreen") {
            o.window.fullscreen = true;
            o.placementGiven = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--seconds") {
            double s = 0;
            if (!args.Value(v) || !ParseNumber(v, s) || s < 0)
                return Usage("--seconds needs a number of seconds");
            o.seconds = s;
        } else if (a == "--draw-every") {
            double n = 0;
            // ParseNumber yields a double, so a whole number is told by its floor: 3 passes, 2.5
            // does not, as its floor is 2.
            if (!args.Value(v) || !ParseNumber(v, n) || n < 1 || n > 1000 || n != std::floor(n))
                return Usage("--draw-every needs a whole number of frames from 1 to 1000");
            o.window.drawEvery = static_cast<int>(n);
        } else if (a == "--script") {
            if (!args.Value(o.script)) return Usage("--script needs a file");
        } else if (a == "--data-dir") {
            if (!args.Value(o.dataDir)) return Usage("--data-dir needs a directory");
        } else if (a == "--settings") {
            if (!args.Value(o.settings)) return Usage("--settings needs a file");
        } else if (a == "--print-ad-config" || a == "--push-ad-config") {
            const AdConfigAction action =
                a == "--print-ad-config" ? AdConfigAction::Print : AdConfigAction::Push;
            if (o.adConfig != AdConfigAction::None && o.adConfig != action)
                return Usage("--print-ad-config and --push-ad-config cannot be used together");
            o.adConfig = action;
        } else if (a == "--measure-par") {
            o.measurePar = true;
        } else if (a == "--log") {
            if (!args.Value(o.log)) return Usage("--log needs a file");
        } else if (a == "--junit") {
            if (!args.Value(o.junit)) return Usage("--junit needs a file");
        } else {
            return Usage("unknown option " + a);
        }
        // Options with a value have taken it through Value by now. What is left over was given to
        // an option that takes none, and is an error rather than silently dropped.
        if (const std::string error = args.UnusedValue(); !error.empty()) return Usage(error);
    }
    return -1;
}

}  // namespace

// Refuses everything it can before the runtime exists, so a bad path or script line costs no
// started game. Commands must be registered before ParseArgs and ParseScript, including the
// window's own, or help would omit them and the script check would not know them.
int RunCommandLine(int argc, char** argv, FrontEnd* window) {
    CaptureSink capture;
    CommandRegistry registry;
    AddCoreCommands(registry, capture);
    AddGameCommands(registry);
    if (window) window->AddCommands(registry);

    Options o;
    // ParseArgs returns -1 to go on, so a status of 0 must end the run here too.
    if (const int status = ParseArgs(argc, argv, o, registry); status >= 0) return status;

    if (!o.junit.empty() && o.script.empty()) return Usage("--junit needs --script");
    // Without its assets the game cannot start at all: it says so before anything opens.
    if (const std::string error = Assets::DirError(); !error.empty()) {
        std::fprintf(stderr, "haulroute: %s\n", PrintableText(error).c_str());
        return 1;
    }

    // With --junit the report is kept from here on: a run that cannot start leaves one naming
    // why, and a run that dies half-way one that says it did not finish.
    std::optional<JUnitReport> report;
    ReportFile reportFile;
    // The script's lines: a file's, read and checked whole before anything runs; from standard
    // input each line runs as it arrives, and is kept only for the report.
    Script script;
    const bool streamed = o.script == "-";
    std::string reportError;
    // Call this only while `report` holds a value: it is dereferenced unchecked, and each caller
    // tests it first. The script is captured by reference, so Xml gets the lines held at that
    // moment.
    auto writeReport = [&](int status, const std::string& error) {
        return reportFile.Write(report->Xml(script, status, error), reportError);
    };
    auto refuse = [&](const std::string& error) {
        if (report) writeReport(2, error);
        return Refuse(error);
    };
    if (!o.junit.empty()) {
        // Opened before the script is read, so that a script error can already go into the report.
        // When opening itself fails there is no report yet, hence the plain Refuse.
        if (const std::string error = reportFile.Open(o.junit); !error.empty())
            return Refuse("cannot write the JUnit report " + o.junit + ": " + error);
        report.emplace(o.script);
        registry.ObserveLines([&report](const ScriptLine& line, const CommandResult& result,
                                        double seconds) { report->Ran(line, result, seconds); });
    }

    if (!o.script.empty() && !streamed) {
        std::ifstream in(o.script);
        if (!in) return refuse("cannot read script " + o.script);
        std::string error;
        if (!ParseScript(in, registry, script, error)) return refuse(o.script + ": " + error);
    }
    // The provisional report goes only to a file that is replaced whole: a stream cannot take back
    // what it was sent and would end up with two documents. Writing it also shows before the run
    // that the path can be written.
    if (report && reportFile.Replaced() && !writeReport(1, "the run did not finish"))
        return Refuse("cannot write the JUnit report " + o.junit + ": " + reportError);
    // The run keeps no log in memory beyond what the script's log expectations ask about; read
    // line by line, it keeps the latest entries too, for the lines still to come.
    capture.WatchOnly(LogTextsAskedFor(registry, script));
    if (streamed) capture.KeepRecent(kRecentLogEntries, kRecentLogBytes);

    // What the run was pointed at must be there before it starts: a run on defaults, without
    // its data or without its log would look like success.
    std::optional<nlohmann::json> overlay;
    // Read here but merged only once the shipped defaults are loaded, so a bad file refuses the
    // run before the data directory is created.
    if (!o.settings.empty()) {
        std::string error;
        overlay = Settings::ReadJsonFile(o.settings, error);
        if (!overlay) return refuse(error);
    }
    RuntimeOptions ro;
    ro.dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    // Measuring wins levels, which a player's save must not see.
    if (o.measurePar && o.dataDir.empty())
        ro.dataDir = (std::filesystem::temp_directory_path() /
                      ("haulroute-par-" + std::to_string(::getpid())))
                         .string();
    if (const std::string error = MakeDataDir(ro.dataDir); !error.empty()) return refuse(error);
    std::unique_ptr<FileSink> fileSink;
    if (!o.log.empty()) {
        fileSink = std::make_unique<FileSink>(o.log, [&o](const std::string& why) {
            std::fprintf(stderr, "haulroute: cannot write the log file %s: %s\n",
                         PrintableText(o.log).c_str(), why.c_str());
        });
        if (!fileSink->IsOpen())
            return refuse("cannot write the log file " + o.log + ": " + fileSink->OpenError());
    }

    // Each ScopedLogSink is declared after the sink it points at, so it is destroyed first, while
    // that sink still exists. toFile is optional because the file sink exists only with --log.
    StderrSink stderrSink(o.quiet);
    ScopedLogSink toStderr(&stderrSink);
    ScopedLogSink toCapture(&capture);
    std::optional<ScopedLogSink> toFile;
    if (fileSink) toFile.emplace(fileSink.get());

    // What the run printed must have arrived, and its log file must hold the whole log.
    auto finish = [&](int status) {
        // max can only raise the status: 0 becomes 1, while a 2 stays 2.
        if (const std::string error = StdoutError(); !error.empty()) {
            std::fprintf(stderr, "haulroute: %s\n", error.c_str());
            status = std::max(status, 1);
        }
        if (fileSink && !fileSink->WriteError().empty()) status = std::max(status, 1);
        return status;
    };

    ro.settings = Settings::Load(Assets::Dir() + "/settings.json", "");
    if (overlay) Settings::Merge(ro.settings.Root(), *overlay);
    int status = 0;
    // The throwaway data directory goes once the runtime is done with it.
    struct Throwaway {
        std::string dir;
        ~Throwaway() {
            std::error_code ignored;
            // The name was copied into `throwaway` before `ro` is moved into the runtime. The
            // runtime lives in the inner block, so it is destroyed before this runs, on early
            // returns too. An empty name, as in a normal run or with a directory the user chose,
            // removes nothing.
            if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
        }
    } throwaway{o.measurePar && o.dataDir.empty() ? ro.dataDir : ""};
    {
        Runtime runtime(std::move(ro));
        // The clock refers to the local runtime, so each return below and the end of this block
        // first set it back to nullptr. A new way out needs the same.
        Log::SetClock([&runtime] { return runtime.clock().realTime; });
        if (o.offline) Device::Get().SetReachabilityOverride(NetworkReachability::NotReachable);
        if (o.adConfig != AdConfigAction::None) {
            status = RunAdConfigTool(runtime, o.adConfig);
            Log::SetClock(nullptr);
            return finish(status);
        }
        InstallGame(runtime);
        if (o.measurePar) {
            Device::Get().SetReachabilityOverride(NetworkReachability::NotReachable);
            status = RunParTool(runtime);
            Log::SetClock(nullptr);
            return status;
        }
        bool windowed = false;
        if (window && !o.headless) {
            // Only a run with neither script nor limit follows the measured frame time. Its
            // placement is remembered unless --window or --fullscreen set it, so a size meant for
            // one run does not replace the stored one.
            o.window.realTime = o.script.empty() && !o.seconds;
            o.window.rememberPlacement = o.window.realTime && !o.placementGiven;
            std::string error;
            windowed = window->Open(runtime, o.window, error);
            // Failing to open a window does not change the exit status: the run carries on
            // headless, and --quiet drops the notice.
            if (!windowed && !o.quiet)
                std::fprintf(stderr, "haulroute: %s; running headless\n", error.c_str());
        }
        // Needs the scenes InstallGame registered, and comes after Open so that the window is
        // hooked in before the first scene loads.
        runtime.LoadScene(0);

        if (!o.script.empty()) {
            // --seconds bounds a script's run too: whichever ends first.
            if (o.seconds) runtime.SetTimeLimit(*o.seconds);
            ScriptLine lastRan;
            registry.ObserveLines([&lastRan](const ScriptLine& line, const CommandResult&, double) {
                lastRan = line;
            });
            std::string error;
            if (streamed) {
                ScriptReader reader(std::cin, registry);
                status = RunScript(
                    runtime, registry,
                    [&](ScriptLine& line, std::string& why) {
                        // What the lines so far printed reaches whoever waits for it first.
                        FlushStdout();
                        // An empty `why` is the plain end of the input. Otherwise it is an error,
                        // and gets "-: " where a script file's error has the file name.
                        if (!reader.Next(line, why)) {
                            if (!why.empty()) why = "-: " + why;
                            return false;
                        }
                        // A streamed line was not known when WatchOnly was called, so the texts it
                        // asks about are added before it runs. Wrapping it in a one-line Script
                        // lets the same function find them.
                        for (std::string& text : LogTextsAskedFor(registry, Script{{line}}))
                            capture.Watch(std::move(text));
                        if (report) script.lines.push_back(line);
                        return true;
                    },
                    error);
            } else {
                status = RunScript(runtime, registry, script, error);
            }
            // A script cut short by the limit fails even when its lines so far passed, so 0
            // becomes 1. Status 2 keeps its own message.
            if (runtime.TimeLimitReached() && status != 2) {
                error = "--seconds " + automation::NumberText(*o.seconds) +
                        " ran out at script line " + std::to_string(lastRan.number) + " (" +
                        QuotedText(lastRan.text) + ")";
                status = 1;
            }
            if (status != 0) std::fprintf(stderr, "haulroute: %s\n", PrintableText(error).c_str());
            if (report && !writeReport(status, error)) {
                std::fprintf(stderr, "haulroute: cannot write the JUnit report %s: %s\n",
                             PrintableText(o.junit).c_str(), PrintableText(reportError).c_str());
                status = std::max(status, 1);
            }
        } else if (o.seconds) {
            runtime.RunSeconds(*o.seconds);
        } else {
            // With no script and no limit, the run ends only when something asks it to quit, with
            // or without a window.
            while (!runtime.QuitRequested())
                runtime.Frame();
        }
        Log::Info("Run ended at " + std::to_string(runtime.clock().realTime) + " s");
        // Must come while the runtime still exists, as the window is hooked into its frame.
        // `windowed` is true only after a successful Open, so the two calls are paired.
        if (windowed) window->Close();
        Log::SetClock(nullptr);
    }
    return finish(status);
}

}  // namespace hr
