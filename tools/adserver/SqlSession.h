#pragma once
// What the two store back ends have in common: one connection to a database that runs SQL
// with bound parameters ($1, $2, ... in the text) and returns rows of texts, and a pool of
// such connections shared by the server's threads. The versioning itself (SqlConfigStore)
// is written once over them.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "adserver/ConfigStore.h"

namespace hr::adserver {

using SqlValue = std::variant<std::monostate, int64_t, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

class SqlSession {
  public:
    virtual ~SqlSession() = default;
    /// Runs one statement; `rows` (when given) receives its result. False with `error`.
    virtual bool Run(const std::string& sql, const std::vector<SqlValue>& params,
                     std::vector<SqlRow>* rows, std::string* error) = 0;
    /// Starts a transaction that writes the history of `key` (one application on one
    /// platform): no other writer of the same key runs until it ends.
    virtual bool BeginWrite(const std::string& key, std::string* error) = 0;
    /// False once the connection is lost: the pool drops it rather than hand it out again.
    virtual bool usable() const = 0;
};

/// The connections not in use, opened on demand by `open`.
class SqlPool {
  public:
    using Opener = std::function<std::unique_ptr<SqlSession>(std::string* error)>;
    explicit SqlPool(Opener open) : open_(std::move(open)) {}

    /// A connection for the caller's use alone, back in the pool when the lease ends.
    class Lease {
      public:
        Lease(SqlPool* pool, std::unique_ptr<SqlSession> session)
            : pool_(pool), session_(std::move(session)) {}
        Lease(Lease&&) = default;
        ~Lease() {
            if (session_ && session_->usable()) pool_->Return(std::move(session_));
        }
        explicit operator bool() const { return session_ != nullptr; }
        SqlSession* operator->() { return session_.get(); }
        SqlSession& operator*() { return *session_; }

      private:
        SqlPool* pool_;
        std::unique_ptr<SqlSession> session_;
    };

    Lease Acquire(std::string* error) {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                std::unique_ptr<SqlSession> s = std::move(idle_.back());
                idle_.pop_back();
                return Lease(this, std::move(s));
            }
        }
        return Lease(this, open_(error));
    }

    /// Closes the connections not in use (after one was found lost, the others likely are).
    void DropIdle() {
        std::lock_guard lock(mutex_);
        idle_.clear();
    }

  private:
    void Return(std::unique_ptr<SqlSession> session) {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(session));
    }

    Opener open_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<SqlSession>> idle_;
};

/// The versioned store over any SQL back end. `describe` names it for the start-up line.
/// `probe`, when given, opens the connection that each health check makes afresh (so a
/// database file that went away is noticed); else the check asks a pooled connection.
std::unique_ptr<ConfigStore> MakeSqlConfigStore(SqlPool::Opener open, SqlPool::Opener probe,
                                                std::string describe, std::string* error);

/// Creates the schema when it is missing, in one transaction on `session`; refuses a schema
/// made by a later version of the server.
bool EnsureSchema(SqlSession& session, std::string* error);

/// The back ends' connections: a SQLite file (created when missing) and a PostgreSQL address.
std::unique_ptr<SqlSession> OpenSqliteSession(const std::string& file, std::string* error,
                                              bool create = true);
std::unique_ptr<SqlSession> OpenPostgresSession(const std::string& address, std::string* error);
/// The PostgreSQL address with any password left out, for the start-up line.
std::string DescribePostgres(const std::string& address);

}  // namespace hr::adserver
