// The embedded back end: one SQLite file in write-ahead-log mode, so fetches read while a push
// writes, and any number of server processes on the machine may share it. Each push is one
// transaction that takes the file's write lock at its start (BEGIN IMMEDIATE) and is on disk
// when it commits (synchronous=FULL), so a crash or a kill leaves the last committed version.
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <thread>

#include "adserver/SqlSession.h"

namespace hr::adserver {
namespace {

class SqliteSession final : public SqlSession {
  public:
    explicit SqliteSession(sqlite3* db) : db_(db) {}
    ~SqliteSession() override {
        for (auto& [sql, stmt] : statements_)
            sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    bool Run(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
             std::string* error) override {
        sqlite3_stmt* stmt = Prepare(sql, error);
        if (!stmt) return false;
        for (size_t i = 0; i < params.size(); ++i) {
            const std::string name = "$" + std::to_string(i + 1);
            const int at = sqlite3_bind_parameter_index(stmt, name.c_str());
            if (at == 0) continue;
            const SqlValue& p = params[i];
            if (const auto* n = std::get_if<int64_t>(&p)) {
                sqlite3_bind_int64(stmt, at, *n);
            } else if (const auto* t = std::get_if<std::string>(&p)) {
                sqlite3_bind_text(stmt, at, t->data(), static_cast<int>(t->size()),
                                  SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(stmt, at);
            }
        }
        // A statement of its own (outside a transaction) that finds the file locked had no
        // effect and is run again: the busy timeout does not cover every case, such as two
        // servers that create the same store at once (one switching it to WAL).
        const size_t before = rows ? rows->size() : 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int rc;
        for (;;) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                if (!rows) continue;
                SqlRow row;
                for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                    if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
                        row.emplace_back();
                    } else {
                        const auto* text =
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                        row.emplace_back(
                            std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c))));
                    }
                }
                rows->push_back(std::move(row));
            }
            if (rc != SQLITE_BUSY || !sqlite3_get_autocommit(db_) ||
                std::chrono::steady_clock::now() > deadline)
                break;
            sqlite3_reset(stmt);
            if (rows) rows->resize(before);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const bool ok = rc == SQLITE_DONE;
        if (!ok) *error = std::string("SQLite: ") + sqlite3_errmsg(db_);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return ok;
    }

    bool BeginWrite(const std::string&, std::string* error) override {
        // The file's one write lock, taken now rather than at the first write, so two writers
        // never both read the same last version.
        return Run("BEGIN IMMEDIATE", {}, nullptr, error);
    }

    bool usable() const override { return true; }

  private:
    sqlite3_stmt* Prepare(const std::string& sql, std::string* error) {
        const auto it = statements_.find(sql);
        if (it != statements_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
            SQLITE_OK) {
            *error = std::string("SQLite: ") + sqlite3_errmsg(db_);
            return nullptr;
        }
        statements_.emplace(sql, stmt);
        return stmt;
    }

    sqlite3* db_;
    std::map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<SqlSession> OpenSqliteSession(const std::string& file, std::string* error,
                                              bool create) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(
            file.c_str(), &db,
            SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX,
            nullptr) != SQLITE_OK) {
        *error = "cannot open " + file + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // Other processes' writes hold the lock for a moment only: wait for it rather than fail.
    sqlite3_busy_timeout(db, 5000);
    auto session = std::make_unique<SqliteSession>(db);
    std::vector<SqlRow> mode;
    if (!session->Run("PRAGMA journal_mode=WAL", {}, &mode, error) ||
        !session->Run("PRAGMA synchronous=FULL", {}, nullptr, error))
        return nullptr;
    if (mode.empty() || mode[0][0] != "wal") {
        *error = "cannot put " + file + " in write-ahead-log mode";
        return nullptr;
    }
    return session;
}

}  // namespace hr::adserver
