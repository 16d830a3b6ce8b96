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
#include "platform/automation/JUnitReport.h"
#include "platform/automation/Script.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/device/FileStore.h"

namespace hr {

namespace {

constexpr const char* kUsage =
    "usage: haulroute [--headless] [--window WxH] [--fullscreen] [--seconds S] [--script FILE]\n"
    "                 [--draw-every N] [--data-dir DIR] [--settings FILE] [--offline]\n"
    "                 [--log FILE] [--help] [--junit FILE] [--version]\n"
    "                 [--print-ad-config | --push-ad-config]\n"
    "\n"
    "  --headless       no window; frames of 1/60 s of virtual time, as fast as possible\n"
    "  --window WxH     the window's size in pixels (default 1280x720)\n"
    "  --fullscreen     the window covers the screen\n"
    "  --seconds S      stop after S seconds of virtual time\n"
    "  --script FILE    run the automation commands in FILE ('-': standard input), then exit\n"
    "  --draw-every N   windowed with --script or --seconds: draw one frame in N (default 1)\n"
    "  --data-dir DIR   the persistent data directory (default $XDG_DATA_HOME/haulroute)\n"
    "  --settings FILE  settings JSON laid over the shipped defaults\n"
    "  --offline        the device reports no network for the whole run\n"
    "  --log FILE       also append the log to FILE\n"
    "  --junit FILE     write a JUnit XML report of the script's expectations to FILE\n"
    "  --print-ad-config  run the ad service's start-up and print the ad configuration in force\n"
    "  --push-ad-config   upload the ad configuration of the settings; print the answer\n"
    "  --help           this text, with the automation commands\n"
    "  --version        the game's version\n";

struct Options {
    bool headless = false;
    WindowOptions window;
    bool placementGiven = false;  // --window or --fullscreen: the player's size for this run
    std::optional<double> seconds;
    std::string script;
    std::string dataDir;
    std::string settings;
    bool offline = false;
    std::string log;
    std::string junit;
    AdConfigAction adConfig = AdConfigAction::None;
};

std::string DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/haulroute";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/haulroute";
    return "haulroute-data";
}

std::string AssetsDir() {
    if (const char* dir = std::getenv("HAULROUTE_ASSETS"); dir && *dir) return dir;
    return HR_ASSETS_DIR;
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
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return "the data directory " + dir + " is not writable: " + std::strerror(errno);
    return "";
}

// Parses argv into `o`; returns -1 to go on, or an exit status.
int ParseArgs(int argc, char** argv, Options& o, const CommandRegistry& registry) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // "--name=value" is "--name value".
        std::optional<std::string> inlineValue;
        if (const size_t eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
            inlineValue = a.substr(eq + 1);
            a.resize(eq);
        }
        bool valueUsed = false;
        auto value = [&](std::string& out) {
            valueUsed = true;
            if (inlineValue) {
                out = *inlineValue;
                return !out.empty();
            }
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help") {
            std::printf("%s\nautomation commands:\n", kUsage);
            for (const std::string& u : registry.Usages())
                std::printf("  %s\n", u.c_str());
            return 0;
        } else if (a == "--version") {
            std::printf("haulroute %s\n", HR_VERSION);
            return 0;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--window") {
            int w = 0, h = 0;
            char tail = 0;
            if (!value(v) || std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 160 ||
                h < 120 || w > 16384 || h > 16384)
                return Usage("--window needs a size WxH (at least 160x120)");
            o.window.width = w;
            o.window.height = h;
            o.placementGiven = true;
        } else if (a == "--fullscreen") {
            o.window.fullscreen = true;
            o.placementGiven = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !ParseNumber(v, s) || s < 0)
                return Usage("--seconds needs a number of seconds");
            o.seconds = s;
        } else if (a == "--draw-every") {
            double n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 1 || n > 1000 || n != std::floor(n))
                return Usage("--draw-every needs a whole number of frames from 1 to 1000");
            o.window.drawEvery = static_cast<int>(n);
        } else if (a == "--script") {
            if (!value(o.script)) return Usage("--script needs a file");
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return Usage("--data-dir needs a directory");
        } else if (a == "--settings") {
            if (!value(o.settings)) return Usage("--settings needs a file");
        } else if (a == "--print-ad-config" || a == "--push-ad-config") {
            const AdConfigAction action =
                a == "--print-ad-config" ? AdConfigAction::Print : AdConfigAction::Push;
            if (o.adConfig != AdConfigAction::None && o.adConfig != action)
                return Usage("--print-ad-config and --push-ad-config cannot be used together");
            o.adConfig = action;
        } else if (a == "--log") {
            if (!value(o.log)) return Usage("--log needs a file");
        } else if (a == "--junit") {
            if (!value(o.junit)) return Usage("--junit needs a file");
        } else {
            return Usage("unknown option " + a);
        }
        if (inlineValue && !valueUsed) return Usage(a + " takes no value");
    }
    return -1;
}

}  // namespace

int RunCommandLine(int argc, char** argv, FrontEnd* window) {
    CaptureSink capture;
    CommandRegistry registry;
    AddCoreCommands(registry, capture);
    AddGameCommands(registry);
    if (window) window->AddCommands(registry);

    Options o;
    if (const int status = ParseArgs(argc, argv, o, registry); status >= 0) return status;

    if (!o.junit.empty() && o.script.empty()) return Usage("--junit needs --script");

    // With --junit the report is kept from here on: a run that cannot start leaves one naming
    // why, and a run that dies half-way one that says it did not finish.
    std::optional<JUnitReport> report;
    Script script;
    std::string reportError;
    auto writeReport = [&](int status, const std::string& error) {
        return FileStore::WriteAtomically(o.junit, report->Xml(script, status, error), &reportError,
                                          false);
    };
    auto refuse = [&](const std::string& error) {
        if (report) writeReport(2, error);
        return Refuse(error);
    };
    if (!o.junit.empty()) {
        report.emplace(o.script);
        registry.ObserveLines([&report](const ScriptLine& line, const CommandResult& result,
                                        double seconds) { report->Ran(line, result, seconds); });
    }

    // The script is read and checked whole before anything runs.
    if (!o.script.empty()) {
        std::string error;
        bool parsed = false;
        if (o.script == "-") {
            parsed = ParseScript(std::cin, registry, script, error);
        } else {
            std::ifstream in(o.script);
            if (!in) return refuse("cannot read script " + o.script);
            parsed = ParseScript(in, registry, script, error);
        }
        if (!parsed) return refuse(o.script + ": " + error);
    }
    if (report && !writeReport(1, "the run did not finish"))
        return Refuse("cannot write the JUnit report " + o.junit + ": " + reportError);
    // The run keeps no log in memory beyond what the script's log expectations ask about.
    capture.WatchOnly(LogTextsAskedFor(registry, script));

    // What the run was pointed at must be there before it starts: a run on defaults, without
    // its data or without its log would look like success.
    std::optional<nlohmann::json> overlay;
    if (!o.settings.empty()) {
        std::string error;
        overlay = Settings::ReadJsonFile(o.settings, error);
        if (!overlay) return refuse(error);
    }
    RuntimeOptions ro;
    ro.dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    if (const std::string error = MakeDataDir(ro.dataDir); !error.empty()) return refuse(error);
    std::unique_ptr<FileSink> fileSink;
    if (!o.log.empty()) {
        fileSink = std::make_unique<FileSink>(o.log);
        if (!fileSink->IsOpen())
            return refuse("cannot write the log file " + o.log + ": " + fileSink->OpenError());
    }

    StderrSink stderrSink;
    ScopedLogSink toStderr(&stderrSink);
    ScopedLogSink toCapture(&capture);
    std::optional<ScopedLogSink> toFile;
    if (fileSink) toFile.emplace(fileSink.get());

    ro.settings = Settings::Load(AssetsDir() + "/settings.json", "");
    if (overlay) Settings::Merge(ro.settings.Root(), *overlay);
    int status = 0;
    {
        Runtime runtime(std::move(ro));
        Log::SetClock([&runtime] { return runtime.clock().realTime; });
        if (o.offline) Device::Get().SetReachabilityOverride(NetworkReachability::NotReachable);
        if (o.adConfig != AdConfigAction::None) {
            status = RunAdConfigTool(runtime, o.adConfig);
            Log::SetClock(nullptr);
            return status;
        }
        InstallGame(runtime);
        bool windowed = false;
        if (window && !o.headless) {
            o.window.realTime = o.script.empty() && !o.seconds;
            o.window.rememberPlacement = o.window.realTime && !o.placementGiven;
            std::string error;
            windowed = window->Open(runtime, o.window, error);
            if (!windowed) std::fprintf(stderr, "haulroute: %s; running headless\n", error.c_str());
        }
        runtime.LoadScene(0);

        if (!o.script.empty()) {
            std::string error;
            status = RunScript(runtime, registry, script, error);
            if (status != 0) std::fprintf(stderr, "haulroute: %s\n", PrintableText(error).c_str());
            if (report && !writeReport(status, error)) {
                std::fprintf(stderr, "haulroute: cannot write the JUnit report %s: %s\n",
                             PrintableText(o.junit).c_str(), PrintableText(reportError).c_str());
                status = std::max(status, 1);
            }
        } else if (o.seconds) {
            runtime.RunSeconds(*o.seconds);
        } else {
            while (!runtime.QuitRequested())
                runtime.Frame();
        }
        Log::Info("Run ended at " + std::to_string(runtime.clock().realTime) + " s");
        if (windowed) window->Close();
        Log::SetClock(nullptr);
    }
    return status;
}

}  // namespace hr
