// haulroute-adserver: the ad-configuration server for integrators, tests and operations.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "adserver/AdConfigServer.h"
#include "platform/core/ProgramArgs.h"
#include "platform/device/FileStore.h"

namespace {

// Printed to stdout for --help and to stderr after a usage error. The defaults and option names
// are plain text here, so a change to kOptions or to a default has to be repeated by hand.
const char* const kUsage =
    "usage: haulroute-adserver [--port N] [--bind ADDRESS] [--store DIR|postgresql://...]\n"
    "                          [--tokens FILE] [--max-age SECONDS] [--config FILE] [--help]\n"
    "                          [--version]\n"
    "\n"
    "Serves the ad configuration of applications to the game and takes uploads of it.\n"
    "  GET  /api/fetch-app-data.php?b_id=ID&platform=Google|Apple\n"
    "  POST /api/push-app-data.php   (form field data = the upload JSON; a bearer token)\n"
    "  GET  /healthz, GET /metrics\n"
    "\n"
    "  --port N        port to listen on (default 8787; 0 picks a free one)\n"
    "  --bind ADDRESS  address to listen on (default 127.0.0.1; 0.0.0.0 for every interface)\n"
    "  --store DIR     where configurations and their history are kept: a directory for the\n"
    "                  embedded database (default $XDG_DATA_HOME/haulroute-adserver, else\n"
    "                  ~/.local/share/haulroute-adserver, else ./haulroute-adserver-store)\n"
    "  --store postgresql://USER@HOST:PORT/DB   a PostgreSQL database, shared by a fleet\n"
    "  --tokens FILE   upload tokens, one `NAME TOKEN` a line (read again on SIGHUP); without\n"
    "                  it uploads are taken only while the server listens on loopback alone\n"
    "  --max-age N     seconds a cache may keep a fetch answer (default 60)\n"
    "  --config FILE   options as `NAME VALUE` lines (port 9000, store /srv/adconfig, ...)\n"
    "  -h, --help      this text\n"
    "  -V, --version   the server's version\n"
    "Every option may also come from the environment: HAULROUTE_ADSERVER_PORT, _BIND, _STORE,\n"
    "_TOKENS, _MAX_AGE, _CONFIG. The command line comes first, then the environment, then the\n"
    "config file. SIGINT or SIGTERM stops taking connections, lets the requests in progress\n"
    "finish (10 s at most) and exits 0.\n";

// Names without the leading dashes, shared by the command line, the environment and the config
// file. A name added here is accepted from all three, but has an effect only once main copies its
// value into the server's options.
constexpr const char* kOptions[] = {"port", "bind", "store", "tokens", "max-age", "config"};

// A variable that is unset, empty or a relative path is passed over. The last resort is relative,
// so it depends on the directory the server is started in.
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

// Takes digits only, so a sign or a space is refused. Nine digits are at most 999999999, which
// fits a 32-bit int, so stoi cannot throw. The number is stored before the limit is checked:
// `70000` with limit 65535 returns false but leaves 70000 in `value`, so callers must not go on
// after false.
bool ParseNumber(const std::string& text, int limit, int* value) {
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    *value = std::stoi(text);
    return *value <= limit;
}

bool IsOption(const std::string& name) {
    for (const char* o : kOptions)
        if (name == o) return true;
    return false;
}

/// "max-age" -> "HAULROUTE_ADSERVER_MAX_AGE".
std::string EnvironmentName(const std::string& option) {
    std::string name = "HAULROUTE_ADSERVER_";
    // toupper is undefined for negative values other than EOF, hence the cast to unsigned char
    // first.
    for (const char c : option)
        name += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

/// Reads `NAME VALUE` lines (`#` comments, empty lines) into `values`, keeping those already
/// set. False, after a message, when the file cannot be read or a line is not an option.
bool ReadConfig(const std::string& path, std::map<std::string, std::string>* values) {
    const hr::FileRead file = hr::FileStore::ReadText(path);
    if (file.status != hr::FileRead::Status::Ok) {
        std::fprintf(stderr, "haulroute-adserver: cannot read the config file %s%s%s\n",
                     path.c_str(), file.error.empty() ? "" : ": ", file.error.c_str());
        return false;
    }
    std::string_view text = file.text;
    for (int number = 1; !text.empty(); ++number) {
        const size_t eol = text.find('\n');
        std::string line(text.substr(0, eol));
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        // Trims the carriage return of a CRLF file too, and means that a value cannot end in
        // blanks.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        // Blanks and `=` both separate, in any mix: in `port = 9000` the name ends at index 4 and
        // the value starts at index 7, and `port=9000` reads the same.
        const size_t space = line.find_first_of(" \t=", start);
        // With no separator, `space` is npos and substr stops at the end of the line, so the name
        // is the whole line; the missing value then gets it refused.
        const std::string name = line.substr(start, space - start);
        const size_t value =
            space == std::string::npos ? space : line.find_first_not_of(" \t=", space);
        // `config` is refused inside a config file, so one file cannot lead to another.
        if (!IsOption(name) || name == "config" || value == std::string::npos) {
            std::fprintf(stderr,
                         "haulroute-adserver: %s line %d is not `NAME VALUE` of an option\n",
                         path.c_str(), number);
            return false;
        }
        // emplace leaves an existing entry alone, which gives the command line and the environment
        // precedence and lets the first of two equal names in the file win. The value runs to the
        // end of the line, so blanks or a `#` inside it are kept.
        values->emplace(name, line.substr(value));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> values;  // command line, then environment, then file
    hr::ProgramArgs args(argc, argv);
    while (args.Next()) {
        const std::string& arg = args.name();
        if (arg == "--help" || arg == "--version") {
            // Help and version end the program as soon as they are met, before the environment or
            // a config file is looked at.
            if (const std::string error = args.UnusedValue(); !error.empty()) return Usage(error);
            return hr::PrintToStdout(
                "haulroute-adserver",
                arg == "--help" ? std::string(kUsage) : "haulroute-adserver " HR_VERSION "\n");
        }
        if (!arg.starts_with("--") || !IsOption(arg.substr(2)))
            return Usage("unknown option " + arg);
        std::string value;
        if (!args.Value(value)) return Usage(arg + " needs a value");
        // Assignment, unlike the emplace used for the later sources, lets the last of a repeated
        // option win: `--port 1 --port 2` gives 2.
        values[arg.substr(2)] = value;
    }
    // A variable set to the empty string counts as unset. This runs before the config file is read
    // because the file's path may itself come from the environment.
    for (const char* option : kOptions)
        if (const char* env = std::getenv(EnvironmentName(option).c_str()); env && env[0])
            values.emplace(option, env);
    // The path is passed as a reference into the very map that ReadConfig adds to; that holds
    // because inserting into a std::map leaves references to its elements valid.
    if (values.count("config") && !ReadConfig(values["config"], &values)) return 2;

    hr::adserver::AdConfigServerOptions options;
    options.storeDir = DefaultStore();
    // Numbers are checked only here, after merging, so a bad port stops the start whichever source
    // it came from, while one overridden by a stronger source goes unnoticed.
    for (const auto& [name, value] : values) {
        if (name == "port" && !ParseNumber(value, 65535, &options.port)) {
            std::fprintf(stderr, "haulroute-adserver: bad port %s\n", value.c_str());
            return 2;
        }
        // The limit is 365 days in seconds: 365 * 86400 = 31536000.
        if (name == "max-age" && !ParseNumber(value, 31536000, &options.maxAgeSeconds)) {
            std::fprintf(stderr, "haulroute-adserver: bad max-age %s\n", value.c_str());
            return 2;
        }
        if (name == "bind") options.bind = value;
        if (name == "store") options.storeDir = value;
        if (name == "tokens") options.tokensFile = value;
    }

    // The signals are taken by sigwait below; blocked before the server's threads start, so
    // none of them receives one.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // New threads inherit this mask. A signal that arrives while the server is starting stays
    // pending until sigwait collects it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    hr::adserver::AdConfigServer server(options);
    std::string error;
    // A failed start exits with 1, while bad options or a bad config file exit with 2.
    if (!server.Start(&error)) {
        std::fprintf(stderr, "haulroute-adserver: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "haulroute-adserver: serving %s with the store in %s; %s\n",
                 server.BaseUrl().c_str(), server.store()->Describe().c_str(),
                 server.WriteRule().c_str());
    int signal = 0;
    for (;;) {
        sigwait(&signals, &signal);
        // SIGHUP is the one signal that keeps the loop going; SIGINT and SIGTERM both leave it for
        // the shutdown below.
        if (signal != SIGHUP) break;
        if (server.ReloadTokens(&error)) {
            std::fprintf(stderr, "haulroute-adserver: read the tokens again; %s\n",
                         server.WriteRule().c_str());
        } else {
            // A failed reload is only reported, and the server keeps running.
            std::fprintf(stderr, "haulroute-adserver: kept the earlier tokens: %s\n",
                         error.c_str());
        }
    }
    std::fprintf(stderr, "haulroute-adserver: stopping (%s)\n", strsignal(signal));
    // The signals are still blocked in this thread, so a second SIGINT stays pending instead of
    // cutting the stop short.
    server.Stop();
    return 0;
}
