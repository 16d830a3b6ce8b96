// haulroute-adserver: the ad-configuration server for integrators and tests.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adserver/AdConfigServer.h"

namespace {

const char* const kUsage =
    "usage: haulroute-adserver [--port N] [--bind ADDRESS] [--store DIR|postgresql://...]\n"
    "                          [--tokens FILE]\n"
    "\n"
    "Serves the ad configuration of applications to the game and takes uploads of it.\n"
    "  GET  /api/fetch-app-data.php?b_id=ID&platform=Google|Apple\n"
    "  POST /api/push-app-data.php   (form field data = the upload JSON)\n"
    "\n"
    "  --port N        port to listen on (default 8787; 0 picks a free one)\n"
    "  --bind ADDRESS  address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)\n"
    "  --store DIR     where configurations and their history are kept: a directory for the\n"
    "                  embedded database (default $XDG_DATA_HOME/haulroute-adserver, else\n"
    "                  ~/.local/share/haulroute-adserver, else ./haulroute-adserver-store)\n"
    "  --store postgresql://USER@HOST:PORT/DB   a PostgreSQL database, shared by a fleet\n"
    "  --tokens FILE   upload tokens, one `NAME TOKEN` a line (read again on SIGHUP); without\n"
    "                  it uploads are taken only while the server listens on loopback alone\n"
    "  --help          this text\n"
    "Stops on SIGINT or SIGTERM.\n";

std::string DefaultStore() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/haulroute-adserver";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.local/share/haulroute-adserver";
    return "haulroute-adserver-store";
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
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasValue = false;
        if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg != "--port" && arg != "--bind" && arg != "--store" && arg != "--tokens") {
            std::fprintf(stderr, "haulroute-adserver: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
        if (!hasValue) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "haulroute-adserver: %s needs a value\n", arg.c_str());
                return 2;
            }
            value = argv[++i];
        }
        if (arg == "--port") {
            if (!ParsePort(value, &options.port)) {
                std::fprintf(stderr, "haulroute-adserver: bad port %s\n", value.c_str());
                return 2;
            }
        } else if (arg == "--bind") {
            options.bind = value;
        } else if (arg == "--tokens") {
            options.tokensFile = value;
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
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    hr::adserver::AdConfigServer server(options);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "haulroute-adserver: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "haulroute-adserver: serving %s with the store in %s; %s\n",
                 server.BaseUrl().c_str(), server.store()->Describe().c_str(),
                 server.WriteRule().c_str());
    int signal = 0;
    for (;;) {
        sigwait(&stopSignals, &signal);
        if (signal != SIGHUP) break;
        if (server.ReloadTokens(&error)) {
            std::fprintf(stderr, "haulroute-adserver: read the tokens again; %s\n",
                         server.WriteRule().c_str());
        } else {
            std::fprintf(stderr, "haulroute-adserver: kept the earlier tokens: %s\n",
                         error.c_str());
        }
    }
    std::fprintf(stderr, "haulroute-adserver: stopping (%s)\n", strsignal(signal));
    server.Stop();
    return 0;
}
