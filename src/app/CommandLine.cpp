#include "app/CommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AdConfigTool.h"
#include "app/FrontEnd.h"
#include "app/Game.h"
#include "platform/automation/Script.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"

namespace hr {

namespace {

constexpr const char* kUsage =
    "usage: haulroute [--headless] [--window WxH] [--fullscreen] [--seconds S] [--script FILE]\n"
    "                 [--data-dir DIR] [--settings FILE] [--offline] [--log FILE] [--help]\n"
    "                 [--version] [--print-ad-config | --push-ad-config]\n"
    "\n"
    "  --headless       no window; frames of 1/60 s of virtual time, as fast as possible\n"
    "  --window WxH     the window's size in pixels (default 1280x720)\n"
    "  --fullscreen     the window covers the screen\n"
    "  --seconds S      stop after S seconds of virtual time\n"
    "  --script FILE    run the automation commands in FILE ('-': standard input), then exit\n"
    "  --data-dir DIR   the persistent data directory (default $XDG_DATA_HOME/haulroute)\n"
    "  --settings FILE  settings JSON laid over the shipped defaults\n"
    "  --offline        the device reports no network for the whole run\n"
    "  --log FILE       also append the log to FILE\n"
    "  --print-ad-config  run the ad service's start-up and print the ad configuration in force\n"
    "  --push-ad-config   upload the ad configuration of the settings; print the answer\n"
    "  --help           this text, with the automation commands\n"
    "  --version        the game's version\n";

struct Options {
    bool headless = false;
    WindowOptions window;
    std::optional<double> seconds;
    std::string script;
    std::string dataDir;
    std::string settings;
    bool offline = false;
    std::string log;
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
    std::fprintf(stderr, "haulroute: %s\n%s", error.c_str(), kUsage);
    return 2;
}

// Parses argv into `o`; returns -1 to go on, or an exit status.
int ParseArgs(int argc, char** argv, Options& o, const CommandRegistry& registry) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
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
        } else if (a == "--fullscreen") {
            o.window.fullscreen = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v) || !ParseNumber(v, s) || s < 0)
                return Usage("--seconds needs a number of seconds");
            o.seconds = s;
        } else if (a == "--script") {
            if (!value(o.script)) return Usage("--script needs a file");
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return Usage("--data-dir needs a directory");
        } else if (a == "--settings") {
            if (!value(o.settings)) return Usage("--settings needs a file");
        } else if (a == "--print-ad-config") {
            o.adConfig = AdConfigAction::Print;
        } else if (a == "--push-ad-config") {
            o.adConfig = AdConfigAction::Push;
        } else if (a == "--log") {
            if (!value(o.log)) return Usage("--log needs a file");
        } else {
            return Usage("unknown option " + a);
        }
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

    // The script is read and checked whole before anything runs.
    Script script;
    if (!o.script.empty()) {
        std::string error;
        bool parsed = false;
        if (o.script == "-") {
            parsed = ParseScript(std::cin, registry, script, error);
        } else {
            std::ifstream in(o.script);
            if (!in) {
                std::fprintf(stderr, "haulroute: cannot read script %s\n", o.script.c_str());
                return 2;
            }
            parsed = ParseScript(in, registry, script, error);
        }
        if (!parsed) {
            std::fprintf(stderr, "haulroute: %s: %s\n", o.script.c_str(), error.c_str());
            return 2;
        }
    }

    StderrSink stderrSink;
    ScopedLogSink toStderr(&stderrSink);
    ScopedLogSink toCapture(&capture);
    std::unique_ptr<FileSink> fileSink;
    std::optional<ScopedLogSink> toFile;
    if (!o.log.empty()) {
        fileSink = std::make_unique<FileSink>(o.log);
        toFile.emplace(fileSink.get());
    }

    RuntimeOptions ro;
    ro.dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    ro.settings = Settings::Load(AssetsDir() + "/settings.json", o.settings);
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
            std::string error;
            windowed = window->Open(runtime, o.window, error);
            if (!windowed) std::fprintf(stderr, "haulroute: %s; running headless\n", error.c_str());
        }
        runtime.LoadScene(0);

        if (!o.script.empty()) {
            std::string error;
            status = RunScript(runtime, registry, script, error);
            if (status != 0) std::fprintf(stderr, "haulroute: %s\n", error.c_str());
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
