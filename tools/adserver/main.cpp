// haulroute-adserver: the ad-configuration server for integrators and tests.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adserver/AdConfigServer.h"
#include "platform/core/ProgramArgs.h"

namespace {

const char* const kUsage =
    "usage: haulroute-adserver [--port N] [--bind ADDRESS] [--store DIR]\n"
    "\n"
    "Serves the ad configuration of applications to the game and takes uploads of it.\n"
    "  GET  /api/fetch-app-data.php?b_id=ID&platform=Google|Apple\n"
    "  POST /api/push-app-data.php   (form field data = the upload JSON)\n"
    "\n"
    "  --port N        port to listen on (default 8787; 0 picks a free one)\n"
    "  --bind ADDRESS  address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)\n"
    "  --store DIR     where configurations are kept, one file per application and platform\n"
    "                  (default $XDG_DATA_HOME/haulroute-adserver, else\n"
    "                  ~/.local/share/haulroute-adserver, else ./haulroute-adserver-store)\n"
    "  -h, --help      this text\n"
    "  -V, --version   the version\n"
    "Stops on SIGINT or SIGTERM.\n";

std::string DefaultStore() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/haulroute-adserver";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.local/share/haulroute-adserver";
    return "haulroute-adserver-store";
}

int Usage(const std::string& error) {
    std::fprintf(stderr, "haulroute-adserver: %s\n%s", error.c_str(), kUsage);
    return 2;
}

bool ParsePort(const std::string& text, int* port) {
    if (text.empty() || text.size() > 5) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    *port = std::stoi(text);
    return *port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
    hr::adserver::AdConfigServerOptions options;
    options.storeDir = DefaultStore();
    hr::ProgramArgs args(argc, argv);
    while (args.Next()) {
        const std::string& arg = args.name();
        if (arg == "--help" || arg == "--version") {
            if (const std::string error = args.UnusedValue(); !error.empty()) return Usage(error);
            return hr::PrintToStdout(
                "haulroute-adserver",
                arg == "--help" ? std::string(kUsage) : "haulroute-adserver " HR_VERSION "\n");
        }
        if (arg != "--port" && arg != "--bind" && arg != "--store")
            return Usage("unknown option " + arg);
        std::string value;
        if (!args.Value(value)) return Usage(arg + " needs a value");
        if (arg == "--port") {
            if (!ParsePort(value, &options.port)) {
                std::fprintf(stderr, "haulroute-adserver: bad port %s\n", value.c_str());
                return 2;
            }
        } else if (arg == "--bind") {
            options.bind = value;
        } else {
            options.storeDir = value;
        }
    }

    // The stop signals are taken by sigwait below; blocked before the server's threads start,
    // so none of them receives one.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    hr::adserver::AdConfigServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "haulroute-adserver: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "haulroute-adserver: serving %s with the store in %s\n",
                 server.BaseUrl().c_str(), server.storeDir().c_str());
    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::fprintf(stderr, "haulroute-adserver: stopping (%s)\n", strsignal(signal));
    server.Stop();
    return 0;
}
