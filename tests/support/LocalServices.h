#pragma once
// Real servers that a test starts for itself on loopback and removes again: a PostgreSQL
// cluster and an nginx load balancer, each in a temporary folder of its own, with nothing
// outside it touched. Under root (as in CI) both run as the unprivileged user `nobody`.
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.h"

namespace hrtest {

/// A port on 127.0.0.1 that nothing listens on now.
int FreeLoopbackPort();

class LocalPostgres {
  public:
    /// initdb in a fresh folder, then the server on a free loopback port; error() says why
    /// when it could not start.
    LocalPostgres();
    ~LocalPostgres();  ///< stops the server and removes its folder
    LocalPostgres(const LocalPostgres&) = delete;
    LocalPostgres& operator=(const LocalPostgres&) = delete;

    const std::string& error() const { return error_; }
    int port() const { return port_; }
    /// Creates an empty database `name` (letters, digits, _) and returns its address.
    std::string NewDatabase(const std::string& name, std::string* error);

  private:
    std::string dir_;
    std::string error_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> server_;
};

class LocalNginx {
  public:
    /// nginx on 127.0.0.1:`port` with the site file `site` (the repository's, ports already
    /// put in) in a fresh prefix folder; error() says why when it could not start.
    LocalNginx(const std::string& site, int port);
    ~LocalNginx();
    LocalNginx(const LocalNginx&) = delete;
    LocalNginx& operator=(const LocalNginx&) = delete;

    const std::string& error() const { return error_; }
    int port() const { return port_; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  private:
    std::string dir_;
    std::string error_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> server_;
};

/// The repository's nginx site file for the ad server with the balancer on `listenPort` and
/// the servers on `serverPorts` in place of the ports it names.
std::string AdServerSite(int listenPort, const std::vector<int>& serverPorts);

}  // namespace hrtest
