/*
 * Runs a throwaway PostgreSQL or nginx on the loopback address for tests that need the real
 * server. Each constructor makes a temporary folder, starts the program as a child with its files
 * in that folder, and polls until the port answers, the child ends or a deadline passes. A failure
 * is kept as text in `error_` instead of being thrown. The destructors stop the server first and
 * remove the folder afterwards. AdServerSite adapts the deployed nginx site to the ports a test
 * has chosen.
 */
#include "support/LocalServices.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/LoopbackSocket.h"

namespace hrtest {
namespace {

namespace fs = std::filesystem;

/// A fresh folder under the temporary folder, owned by `uid` when given.
std::string MakeFolder(const char* stem, uid_t uid, gid_t gid, bool chownIt) {
    std::string dir = (fs::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    // mkdtemp replaces the X characters inside `dir` itself, so the string holds the real folder
    // name afterwards.
    if (!::mkdtemp(dir.data())) return "";
    // A server that runs as another user could not write into a folder owned by root.
    if (chownIt && ::chown(dir.c_str(), uid, gid) != 0) return "";
    return dir;
}

/// The user a server runs as: `nobody` under root (PostgreSQL refuses root), else ourselves.
struct RunAs {
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
    // Each early return leaves `drop` false, and Command then hands the arguments back unchanged.
    RunAs() {
        if (::geteuid() != 0) return;
        const passwd* pw = ::getpwnam("nobody");
        if (!pw) return;
        drop = true;
        uid = pw->pw_uid;
        gid = pw->pw_gid;
    }
    /// `argv` run as that user.
    std::vector<std::string> Command(std::vector<std::string> argv) const {
        if (!drop) return argv;
        // The "--" ends setpriv's own options, so those of `argv` reach the server program.
        // Clearing the groups drops root's supplementary groups too.
        std::vector<std::string> all = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
                                        "--regid=" + std::to_string(gid), "--clear-groups", "--"};
        all.insert(all.end(), argv.begin(), argv.end());
        return all;
    }
};

/// The newest PostgreSQL server programs of the machine (Debian keeps them by version).
std::string PostgresBin() {
    std::vector<fs::path> found;
    std::error_code ec;
    // With an error code, a missing folder gives an empty loop instead of an exception, and the
    // result is "".
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(e.path() / "bin" / "postgres")) found.push_back(e.path() / "bin");
    // Versions are compared as numbers: as text "16" would sort before "9". The path ends in
    // /16/bin, so the version is the name of the parent folder.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return std::atoi(a.parent_path().filename().c_str()) <
               std::atoi(b.parent_path().filename().c_str());
    });
    return found.empty() ? "" : found.back().string();
}

bool Listening(int port) {
    const int fd = ConnectLoopback(port);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// The connect timeout bounds each single ping, so the polling loop gets back to its deadline
// check.
std::string Conninfo(int port, const std::string& db) {
    return "host=127.0.0.1 port=" + std::to_string(port) + " user=adserver dbname=" + db +
           " connect_timeout=2";
}

}  // namespace

// Binds to port 0, which makes the kernel choose a free port, and reads the choice back. Closing
// the socket releases the port again, so another program can take it before the caller does.
// Returns 0 when binding fails.
int FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

LocalPostgres::LocalPostgres() {
    const RunAs user;
    const std::string bin = PostgresBin();
    if (bin.empty()) {
        error_ = "no PostgreSQL server under /usr/lib/postgresql (scripts/install-deps)";
        return;
    }
    dir_ = MakeFolder("hr-postgres", user.uid, user.gid, user.drop);
    if (dir_.empty()) {
        error_ = "cannot make a folder for PostgreSQL";
        return;
    }
    // Trust authentication matches the connection strings, which carry no password. Syncing is
    // skipped because the cluster is thrown away at the end.
    ChildProcess initdb(
        user.Command({bin + "/initdb", "--pgdata=" + dir_ + "/data", "--username=adserver",
                      "--auth=trust", "--no-sync", "--encoding=UTF8", "--locale=C"}));
    // Must come before Wait: with nobody reading, initdb could block on a full pipe and never end.
    initdb.DiscardOutput();
    if (initdb.Wait() != 0) {
        error_ = "initdb failed:\n" + initdb.Output();
        return;
    }
    // The port is free when chosen; should another program take it first, try another.
    for (int attempt = 0; attempt < 3 && !server_; ++attempt) {
        port_ = FreeLoopbackPort();
        // The Unix socket goes into the private folder (-k). Flushing to disk is turned off for
        // speed, since no data has to survive a crash here.
        auto server = std::make_unique<ChildProcess>(user.Command(
            {bin + "/postgres", "-D", dir_ + "/data", "-p", std::to_string(port_), "-k", dir_, "-h",
             "127.0.0.1", "-F", "-c", "synchronous_commit=off", "-c", "full_page_writes=off", "-c",
             "max_connections=200", "-c", "shared_buffers=32MB"}));
        server->DiscardOutput();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (server->Running() && std::chrono::steady_clock::now() < deadline &&
               PQping(Conninfo(port_, "postgres").c_str()) != PQPING_OK)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The loop above also ends on the deadline or when the server exits, so success is asked
        // for once more. A server that failed is killed when `server` goes out of scope, before
        // the next attempt.
        if (server->Running() && PQping(Conninfo(port_, "postgres").c_str()) == PQPING_OK) {
            server_ = std::move(server);
        } else {
            error_ = "PostgreSQL did not start:\n" + server->Output();
        }
    }
    // An earlier attempt may have left its message behind although a later one succeeded.
    if (server_) error_.clear();
}

LocalPostgres::~LocalPostgres() {
    if (server_) {
        server_->Signal(SIGQUIT);  // immediate stop: the cluster goes with its folder
        // The folder may only be removed once the server has ended and no longer writes to it.
        server_->Wait();
        server_.reset();
    }
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::string LocalPostgres::NewDatabase(const std::string& name, std::string* error) {
    // The name is pasted into the SQL unquoted, so only characters that need no quoting pass.
    // Capitals are refused as well: PostgreSQL would fold them to lower case, and the returned
    // address would name a different database.
    if (name.empty() ||
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) {
        *error = "not a database name: " + name;
        return "";
    }
    PGconn* conn = PQconnectdb(Conninfo(port_, "postgres").c_str());
    PGresult* r = PQexec(conn, ("CREATE DATABASE " + name).c_str());
    // A failed connection ends here too: PQexec then returns null, and PQresultStatus reports null
    // as a fatal error.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) *error = PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);
    return ok ? "postgresql://adserver@127.0.0.1:" + std::to_string(port_) + "/" + name : "";
}

LocalNginx::LocalNginx(const std::string& site, int port) : port_(port) {
    const RunAs user;
    dir_ = MakeFolder("hr-nginx", 0, 0, false);
    if (dir_.empty()) {
        error_ = "cannot make a folder for nginx";
        return;
    }
    // Its workers (as `nobody` under root) only need to read the folder.
    ::chmod(dir_.c_str(), 0755);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // nginx reads it.
    std::ofstream(dir_ + "/adserver.conf") << site;
    std::ostringstream conf;
    // With "daemon off" nginx stays our direct child, so Running and Signal reach its master
    // process. The pid file, logs and temporary paths all point into the folder, so it can also
    // run without root.
    conf << "daemon off;\nworker_processes 2;\npid " << dir_ << "/nginx.pid;\n"
         << "error_log " << dir_ << "/error.log warn;\n"
         << (user.drop ? "user nobody nogroup;\n" : "") << "events { worker_connections 4096; }\n"
         << "http {\n  access_log off;\n";
    for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
        conf << "  " << temp << "_temp_path " << dir_ << "/" << temp << ";\n";
    conf << "  include " << dir_ << "/adserver.conf;\n}\n";
    std::ofstream(dir_ + "/nginx.conf") << conf.str();
    server_ = std::make_unique<ChildProcess>(std::vector<std::string>{
        "/usr/sbin/nginx", "-p", dir_, "-c", dir_ + "/nginx.conf", "-e", dir_ + "/error.log"});
    server_->DiscardOutput();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server_->Running() && std::chrono::steady_clock::now() < deadline && !Listening(port))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!server_->Running() || !Listening(port)) {
        std::ifstream log(dir_ + "/error.log");
        std::stringstream text;
        text << log.rdbuf();
        error_ = "nginx did not start:\n" + server_->Output() + text.str();
    }
}

LocalNginx::~LocalNginx() {
    // Running must be asked first: once the child has been reaped its pid is -1, and kill with -1
    // addresses every process this user may signal.
    if (server_ && server_->Running()) {
        // SIGTERM lets the master stop its workers; killing it outright would leave them running.
        server_->Signal(SIGTERM);
        server_->Wait();
    }
    server_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::string AdServerSite(int listenPort, const std::vector<int>& serverPorts) {
    std::ifstream in(std::string(HR_SOURCE_DIR) + "/tools/adserver/deploy/nginx.conf");
    std::stringstream text;
    text << in.rdbuf();
    std::string site = text.str();
    // Replaces the first match only, and leaves the site as it is when there is none.
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = site.find(from);
        if (at != std::string::npos) site.replace(at, from.size(), to);
    };
    replace("listen 80;", "listen 127.0.0.1:" + std::to_string(listenPort) + ";");
    // Through markers first, so a new port that equals a later old one is left alone.
    for (size_t i = 0; i < serverPorts.size(); ++i)
        replace("127.0.0.1:" + std::to_string(8787 + i), "@server" + std::to_string(i) + "@");
    // With ports {8788, 9000}, replacing directly would turn 8787 into 8788, and the next round
    // would find that 8788 and make it 9000. The markers keep the two apart.
    for (size_t i = 0; i < serverPorts.size(); ++i)
        replace("@server" + std::to_string(i) + "@", "127.0.0.1:" + std::to_string(serverPorts[i]));
    return site;
}

}  // namespace hrtest
