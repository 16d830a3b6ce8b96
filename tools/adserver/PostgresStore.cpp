// The shared back end: PostgreSQL through libpq, for several servers on several machines.
// Every value travels as a parameter of PQexecParams, never inside the SQL text. Writers of
// one application's history queue on a transaction-scoped advisory lock named after it, so
// two servers never both take the same next version number.
#include <libpq-fe.h>

#include <memory>

#include "adserver/SqlSession.h"

namespace hr::adserver {
namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::string FirstLine(const char* text) {
    std::string s = text ? text : "";
    const size_t eol = s.find('\n');
    return eol == std::string::npos ? s : s.substr(0, eol);
}

class PostgresSession final : public SqlSession {
  public:
    explicit PostgresSession(PGconn* conn) : conn_(conn) {}
    ~PostgresSession() override { PQfinish(conn_); }

    bool Run(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows,
             std::string* error) override {
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (const auto* n = std::get_if<int64_t>(&params[i])) {
                texts[i] = std::to_string(*n);
                values[i] = texts[i].c_str();
            } else if (const auto* t = std::get_if<std::string>(&params[i])) {
                values[i] = t->c_str();
            }
        }
        const Result r(PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr,
                                    values.data(), nullptr, nullptr, 0));
        const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            *error = "PostgreSQL: " +
                     FirstLine(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn_));
            return false;
        }
        if (rows) {
            for (int i = 0; i < PQntuples(r.get()); ++i) {
                SqlRow row;
                for (int c = 0; c < PQnfields(r.get()); ++c) {
                    if (PQgetisnull(r.get(), i, c)) {
                        row.emplace_back();
                    } else {
                        row.emplace_back(
                            std::string(PQgetvalue(r.get(), i, c),
                                        static_cast<size_t>(PQgetlength(r.get(), i, c))));
                    }
                }
                rows->push_back(std::move(row));
            }
        }
        return true;
    }

    bool BeginWrite(const std::string& key, std::string* error) override {
        if (!Run("BEGIN", {}, nullptr, error)) return false;
        if (Run("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", {key}, nullptr, error))
            return true;
        std::string ignored;
        Run("ROLLBACK", {}, nullptr, &ignored);
        return false;
    }

    bool usable() const override { return PQstatus(conn_) == CONNECTION_OK; }

  private:
    PGconn* conn_;
};

}  // namespace

std::unique_ptr<SqlSession> OpenPostgresSession(const std::string& address, std::string* error) {
    // A server that cannot be reached fails the request in seconds rather than hang it; an
    // address that names its own connect_timeout keeps it (later values win).
    const char* keys[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {"5", address.c_str(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, values, 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        *error = "cannot connect to PostgreSQL at " + DescribePostgres(address) + ": " +
                 FirstLine(conn ? PQerrorMessage(conn) : "out of memory");
        PQfinish(conn);
        return nullptr;
    }
    // The server's notices (a table that exists already) would otherwise reach standard error.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return std::make_unique<PostgresSession>(conn);
}

std::string DescribePostgres(const std::string& address) {
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(address.c_str(), &parseError);
    if (!options) {
        PQfreemem(parseError);
        return "postgresql://(an address that does not parse)";
    }
    std::string host;
    std::string port;
    std::string db;
    std::string user;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        const std::string key = o->keyword;
        const std::string value = o->val ? o->val : "";
        if (key == "host") host = value;
        if (key == "port") port = value;
        if (key == "dbname") db = value;
        if (key == "user") user = value;
    }
    PQconninfoFree(options);
    return "postgresql://" + (user.empty() ? "" : user + "@") + host +
           (port.empty() ? "" : ":" + port) + "/" + db;
}

}  // namespace hr::adserver
