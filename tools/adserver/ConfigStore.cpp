/*
 * Keeps every accepted configuration as a numbered, never overwritten row in an SQL database,
 * either an SQLite file in a directory or a PostgreSQL server, and answers with the row of the
 * highest number. Opening runs in a fixed order: the schema is made or checked, and for a
 * directory the stale temporary files are then removed and the earlier file store is imported
 * once, before the store is handed out. Reads and writes borrow a session from one shared pool.
 * Uploads and rollbacks share one transaction routine and differ only in where the content comes
 * from.
 */
#include "adserver/ConfigStore.h"

#include <openssl/evp.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

#include "adserver/AdConfig.h"
#include "adserver/SqlSession.h"
#include "platform/device/FileStore.h"

namespace hr::adserver {
namespace {

// Written to ad_store_meta when a store is first made. EnsureSchema accepts a store with this
// number or a lower one and refuses a higher one.
constexpr int kSchemaVersion = 1;
constexpr const char* kSqliteFile = "adconfig.sqlite3";

/// Platform directories of the earlier file store.
constexpr const char* kPlatforms[] = {"Google", "Apple"};

// Wall-clock time, because it is stored and shown as a date. The clock can be set back, so the
// order of versions rests on their numbers and not on this.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A NULL column counts as 0. Text that does not start with a number makes std::stoll throw, so
// pass only columns that hold integers.
int64_t ToInt(const std::optional<std::string>& text) {
    return text ? std::stoll(*text) : 0;
}

// Reads columns by position, so it must match kVersionColumns in order and count. Columns selected
// after those six are left to the caller, as Current does with the content.
ConfigVersion VersionFromRow(const SqlRow& row) {
    // version, created_ms, token_name, client, content_hash, restored_from
    ConfigVersion v;
    v.number = ToInt(row[0]);
    v.createdMs = ToInt(row[1]);
    v.tokenName = row[2].value_or("");
    v.client = row[3].value_or("");
    v.contentHash = row[4].value_or("");
    // Stays unset for an ordinary upload, whose restored_from is NULL, so a restored version can
    // be told apart.
    if (row[5]) v.restoredFrom = ToInt(row[5]);
    return v;
}

// Shared by Current and Versions. A column added in the middle shifts the indexes in
// VersionFromRow, and one added at the end also moves the content that Current reads at index 6.
constexpr const char* kVersionColumns =
    "version, created_ms, token_name, client, content_hash, restored_from";

// Gives the early exits of Write one form: status Error with the reason, and no version number
// set.
StoreWrite WriteError(std::string error) {
    StoreWrite w;
    w.status = StoreWrite::Status::Error;
    w.error = std::move(error);
    return w;
}

// The one implementation for both databases; what differs between them comes in through the
// session openers. The probe may be null, and then health is checked through the pool.
class SqlConfigStore final : public ConfigStore {
  public:
    SqlConfigStore(SqlPool::Opener open, SqlPool::Opener probe, std::string describe)
        : pool_(std::move(open)), probe_(std::move(probe)), describe_(std::move(describe)) {}

    CurrentConfig Current(const std::string& platform, const std::string& bundleId) override {
        CurrentConfig current;
        std::vector<SqlRow> rows;
        if (!Read(std::string("SELECT ") + kVersionColumns +
                      ", content FROM ad_config_versions WHERE platform = $1 AND bundle_id = $2 "
                      "ORDER BY version DESC LIMIT 1",
                  {platform, bundleId}, &rows, &current.error)) {
            current.status = CurrentConfig::Status::Error;
            return current;
        }
        // No row means nothing was ever stored for this application and platform. That is not an
        // error, so the status keeps its initial value and the error status is left for failed
        // queries.
        if (rows.empty()) return current;
        current.status = CurrentConfig::Status::Found;
        current.version = VersionFromRow(rows[0]);
        // Index 6 is the content column, which follows the six of kVersionColumns.
        current.content = rows[0][6].value_or("");
        return current;
    }

    StoreWrite Push(const std::string& platform, const std::string& bundleId,
                    const std::string& content, const ConfigOrigin& origin) override {
        // The content is known beforehand, so the callback only copies it and reports Created.
        // Write may still turn that into Unchanged when the latest version has the same hash.
        return Write(
            platform, bundleId, origin,
            [&](SqlSession&, std::string* text, std::optional<int64_t>* restored, std::string*) {
                *text = content;
                restored->reset();
                return StoreWrite::Status::Created;
            });
    }

    StoreWrite Rollback(const std::string& platform, const std::string& bundleId, int64_t number,
                        const ConfigOrigin& origin) override {
        // The old content is read inside the transaction that stores it again. History is not cut:
        // with versions 1 to 5, a rollback to 2 adds version 6 with the content of 2 and
        // restoredFrom 2.
        return Write(platform, bundleId, origin,
                     [&](SqlSession& s, std::string* text, std::optional<int64_t>* restored,
                         std::string* error) {
                         std::vector<SqlRow> rows;
                         if (!s.Run("SELECT content FROM ad_config_versions WHERE platform = $1 "
                                    "AND bundle_id = $2 AND version = $3",
                                    {platform, bundleId, number}, &rows, error))
                             return StoreWrite::Status::Error;
                         // An unknown number gets a status of its own, so the caller can tell a
                         // wrong request from a failing database.
                         if (rows.empty()) return StoreWrite::Status::NoSuchVersion;
                         *text = rows[0][0].value_or("");
                         *restored = number;
                         return StoreWrite::Status::Created;
                     });
    }

    VersionList Versions(const std::string& platform, const std::string& bundleId) override {
        VersionList list;
        std::vector<SqlRow> rows;
        if (!Read(std::string("SELECT ") + kVersionColumns +
                      " FROM ad_config_versions WHERE platform = $1 AND bundle_id = $2 ORDER BY "
                      "version",
                  {platform, bundleId}, &rows, &list.error))
            return list;
        for (const SqlRow& row : rows)
            list.versions.push_back(VersionFromRow(row));
        // Set only after the query succeeded. An application without versions therefore gives ok
        // with an empty list, while a failed read leaves the list with its error.
        list.ok = true;
        return list;
    }

    // With a probe, a new session is opened for each check and a real table is queried, so a
    // pooled connection that still works cannot hide a database that is gone or has no tables.
    bool Healthy(std::string* error) override {
        std::vector<SqlRow> rows;
        if (!probe_) return Read("SELECT 1", {}, &rows, error);
        const std::unique_ptr<SqlSession> s = probe_(error);
        return s && s->Run("SELECT count(*) FROM ad_store_meta", {}, &rows, error);
    }

    std::string Describe() const override { return describe_; }

    // Lets the opening code below run the schema and import steps on the same pool the store will
    // use.
    SqlPool& pool() { return pool_; }

  private:
    /// Runs a query that only reads. A connection found lost (the database restarted, a
    /// fail-over) is dropped and the query tried once more on a new one, so the first request
    /// after it does not fail. Writes are not repeated: a lost COMMIT may have been applied.
    bool Read(const std::string& sql, const std::vector<SqlValue>& params,
              std::vector<SqlRow>* rows, std::string* error) {
        // Two attempts at most. A failure on a session that is still usable lies in the query
        // itself, so repeating it would not help and it is returned at once.
        for (int attempt = 0;; ++attempt) {
            SqlPool::Lease s = pool_.Acquire(error);
            if (!s) return false;
            // Drops rows that a broken first attempt may have delivered, so they cannot mix with
            // those of the second.
            rows->clear();
            if (s->Run(sql, params, rows, error)) return true;
            if (s->usable() || attempt > 0) return false;
            // The other idle connections were probably cut by the same outage. Without this the
            // second attempt could be given another dead one.
            pool_.DropIdle();
        }
    }

    /// The content a write stores and the version it restores, found inside the transaction.
    using Source = std::function<StoreWrite::Status(
        SqlSession&, std::string* content, std::optional<int64_t>* restored, std::string* error)>;

    /// One transaction: the new content unless it is the current one already, as the next
    /// version. Nothing is written unless the whole transaction commits.
    StoreWrite Write(const std::string& platform, const std::string& bundleId,
                     const ConfigOrigin& origin, const Source& source) {
        std::string error;
        SqlPool::Lease s = pool_.Acquire(&error);
        if (!s) return WriteError(error);
        // The key names one application on one platform, such as "Google/com.example.game". From
        // here on each way out has to end the transaction with COMMIT or ROLLBACK.
        if (!s->BeginWrite(platform + "/" + bundleId, &error)) return WriteError(error);
        // The rollback writes its own error to a separate string, so the caller gets the reason of
        // the first failure. The reason is taken by value because callers pass the local error.
        auto fail = [&](std::string why) {
            std::string ignored;
            s->Run("ROLLBACK", {}, nullptr, &ignored);
            return WriteError(std::move(why));
        };
        std::string content;
        std::optional<int64_t> restored;
        StoreWrite result;
        result.status = source(*s, &content, &restored, &error);
        if (result.status == StoreWrite::Status::Error) return fail(error);
        if (result.status == StoreWrite::Status::NoSuchVersion) {
            std::string ignored;
            s->Run("ROLLBACK", {}, nullptr, &ignored);
            return result;
        }
        // Computed from the exact text that is inserted, so a later write can compare hashes
        // without loading the stored content.
        const std::string hash = ContentHash(content);
        std::vector<SqlRow> rows;
        if (!s->Run("SELECT version, content_hash FROM ad_config_versions WHERE platform = $1 "
                    "AND bundle_id = $2 ORDER BY version DESC LIMIT 1",
                    {platform, bundleId}, &rows, &error))
            return fail(error);
        // Numbering starts at 1 for each pair of platform and application: no rows gives 0 here,
        // and the insert below uses last + 1. Should two writers pick the same number, the primary
        // key refuses the second insert.
        const int64_t last = rows.empty() ? 0 : ToInt(rows[0][0]);
        // Only the latest version is compared. Pushing A, B and then A again makes three versions,
        // while pushing A twice makes one and the second answer is Unchanged with number 1. A
        // rollback to content that is already current ends here too.
        if (!rows.empty() && rows[0][1] == hash) {
            std::string ignored;
            s->Run("ROLLBACK", {}, nullptr, &ignored);
            result.status = StoreWrite::Status::Unchanged;
            result.version = last;
            return result;
        }
        // An empty variant value stands for NULL, which VersionFromRow reads back as no restored
        // version.
        const SqlValue restoredValue = restored ? SqlValue(*restored) : SqlValue(std::monostate{});
        if (!s->Run("INSERT INTO ad_config_versions (platform, bundle_id, version, created_ms, "
                    "token_name, client, content_hash, restored_from, content) VALUES ($1, $2, "
                    "$3, $4, $5, $6, $7, $8, $9)",
                    {platform, bundleId, last + 1, NowMs(), origin.tokenName, origin.client, hash,
                     restoredValue, content},
                    nullptr, &error))
            return fail(error);
        // An error here does not prove that nothing was stored. Sending the same content again is
        // harmless: if the commit did take effect and is still the latest, the hash check answers
        // Unchanged.
        if (!s->Run("COMMIT", {}, nullptr, &error)) return fail(error);
        result.status = StoreWrite::Status::Created;
        result.version = last + 1;
        return result;
    }

    SqlPool pool_;
    SqlPool::Opener probe_;
    std::string describe_;
};

// Decides between the two databases; a location with neither prefix is taken as a directory path.
bool IsPostgresAddress(const std::string& location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

/// True when a process of that id runs on this machine.
bool ProcessRuns(long pid) {
    // Signal 0 delivers nothing and only checks that the process exists. EPERM means it exists but
    // belongs to another user. Zero and negative ids are excluded because kill would address
    // process groups with them.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

/// The writer's process id of a file store's temporary file "NAME.json.tmp-PID-N", or 0.
long TemporaryFileWriter(const std::string& name) {
    // The marker is 10 characters long, hence the offset below. For "com.a.json.tmp-4321-7" the
    // rest is "4321-7", the dash is at 4 and the result is 4321.
    const size_t at = name.rfind(".json.tmp-");
    if (at == std::string::npos) return 0;
    const std::string rest = name.substr(at + 10);
    const size_t dash = rest.find('-');
    // Requires one to nine digits before the dash, so stol cannot overflow even where long has 32
    // bits.
    if (dash == 0 || dash == std::string::npos || dash > 9 ||
        rest.find_first_not_of("0123456789-") != std::string::npos)
        return 0;
    return std::stol(rest.substr(0, dash));
}

/// Removes the temporary files that writers of the file store left when they were killed
/// (their process no longer runs); one note each.
void RemoveLeftovers(const std::string& dir, std::vector<std::string>* notes) {
    namespace fs = std::filesystem;
    for (const char* platform : kPlatforms) {
        std::error_code ec;
        // With the error code given, a missing platform directory yields an empty loop instead of
        // an exception.
        for (const fs::directory_entry& e : fs::directory_iterator(dir + "/" + platform, ec)) {
            const std::string name = e.path().filename().string();
            const long pid = TemporaryFileWriter(name);
            // Skips names that are not temporary files, and files whose writer may still be about
            // to rename them. If the id now belongs to another process, the file stays until a
            // later start.
            if (pid == 0 || ProcessRuns(pid)) continue;
            std::error_code removeError;
            fs::remove(e.path(), removeError);
            notes->push_back(removeError ? "cannot remove the leftover " + e.path().string() +
                                               ": " + removeError.message()
                                         : "removed the leftover " + e.path().string());
        }
    }
}

/// Imports the configurations of the earlier file store under `dir` (STORE/PLATFORM/ID.json)
/// in one transaction, once: the store remembers that it did. The files stay.
bool ImportFiles(const std::string& dir, SqlPool& pool, std::vector<std::string>* notes,
                 std::string* error) {
    namespace fs = std::filesystem;
    SqlPool::Lease s = pool.Acquire(error);
    if (!s || !s->BeginWrite("import", error)) return false;
    // Always returns false, so callers can roll back and leave in one statement; the caller's
    // error text is kept.
    auto fail = [&] {
        std::string ignored;
        s->Run("ROLLBACK", {}, nullptr, &ignored);
        return false;
    };
    std::vector<SqlRow> rows;
    if (!s->Run("SELECT value FROM ad_store_meta WHERE key = 'files_imported'", {}, &rows, error))
        return fail();
    // The marker is present, so the import was done before. The files are not looked at again, and
    // later changes to them have no effect on the store.
    if (!rows.empty()) {
        std::string ignored;
        s->Run("ROLLBACK", {}, nullptr, &ignored);
        return true;
    }
    int imported = 0;
    for (const char* platform : kPlatforms) {
        std::vector<fs::path> files;
        std::error_code ec;
        // The extension is what follows the last dot, so a temporary file such as
        // "x.json.tmp-12-3" does not match.
        for (const fs::directory_entry& e : fs::directory_iterator(dir + "/" + platform, ec))
            if (e.path().extension() == ".json") files.push_back(e.path());
        // Directory order is unspecified; sorting makes the inserts and the notes come in the same
        // order each time.
        std::sort(files.begin(), files.end());
        for (const fs::path& path : files) {
            const std::string bundleId = path.stem().string();
            const FileRead file = FileStore::ReadText(path.string());
            // The check runs only on text that was read. The chain below tests the read status
            // first, so the empty placeholder is never reported as an invalid upload.
            const CheckedUpload upload =
                file.status == FileRead::Status::Ok ? CheckUpload(file.text) : CheckedUpload{};
            std::string why;
            if (file.status != FileRead::Status::Ok)
                why = "cannot be read: " + file.error;
            else if (!upload.ok)
                why = "is not a valid upload: " + upload.error;
            else if (upload.bundleId != bundleId || upload.platform != platform)
                why = "names another application or platform";
            // A bad file is noted and skipped without stopping the others. The import is still
            // marked as done afterwards, so a skipped file is not tried again at the next start.
            if (!why.empty()) {
                notes->push_back("not imported: " + path.string() + " " + why);
                continue;
            }
            // Stores the checked record rather than the raw file text. The replace handler
            // substitutes invalid UTF-8 where dump would otherwise throw.
            const std::string content =
                upload.record.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
            // Version 1 can be fixed because the import runs before the store is handed out and
            // each file name gives one application per platform. A failed insert undoes the whole
            // import.
            if (!s->Run("INSERT INTO ad_config_versions (platform, bundle_id, version, "
                        "created_ms, token_name, client, content_hash, restored_from, content) "
                        "VALUES ($1, $2, 1, $3, '', 'file import', $4, NULL, $5)",
                        {std::string(platform), bundleId, NowMs(), ContentHash(content), content},
                        nullptr, error))
                return fail();
            ++imported;
        }
    }
    // The marker commits together with the rows, so an interrupted import leaves neither and the
    // next start begins afresh. It is written even when no file was found.
    if (!s->Run("INSERT INTO ad_store_meta (key, value) VALUES ('files_imported', $1)",
                {UtcTime(NowMs())}, nullptr, error) ||
        !s->Run("COMMIT", {}, nullptr, error))
        return fail();
    if (imported > 0)
        notes->push_back("imported " + std::to_string(imported) +
                         " configuration(s) from the files of the earlier store in " + dir);
    return true;
}

}  // namespace

std::unique_ptr<ConfigStore> MakeSqlConfigStore(SqlPool::Opener open, SqlPool::Opener probe,
                                                std::string describe, std::string* error) {
    auto store =
        std::make_unique<SqlConfigStore>(std::move(open), std::move(probe), std::move(describe));
    // Declared after the store so that it is destroyed first, while the pool it came from still
    // exists. Acquiring here also makes an unreachable database fail at opening, not at the first
    // request.
    SqlPool::Lease s = store->pool().Acquire(error);
    if (!s || !EnsureSchema(*s, error)) return nullptr;
    return store;
}

// Can run at each start: existing tables are kept and the schema number is inserted only when
// absent. A store marked 2 is refused while kSchemaVersion is 1, and the rollback leaves it as it
// was.
bool EnsureSchema(SqlSession& s, std::string* error) {
    if (!s.BeginWrite("schema", error)) return false;
    auto fail = [&] {
        std::string ignored;
        s.Run("ROLLBACK", {}, nullptr, &ignored);
        return false;
    };
    // created_ms fits a 64-bit integer in both: SQLite's INTEGER and PostgreSQL's BIGINT.
    const bool made =
        s.Run(
            "CREATE TABLE IF NOT EXISTS ad_store_meta (key TEXT PRIMARY KEY, value TEXT NOT "
            "NULL)",
            {}, nullptr, error) &&
        s.Run(
            "CREATE TABLE IF NOT EXISTS ad_config_versions ("
            "platform TEXT NOT NULL, bundle_id TEXT NOT NULL, version BIGINT NOT NULL, "
            "created_ms BIGINT NOT NULL, token_name TEXT NOT NULL, client TEXT NOT NULL, "
            "content_hash TEXT NOT NULL, restored_from BIGINT, content TEXT NOT NULL, "
            "PRIMARY KEY (platform, bundle_id, version))",
            {}, nullptr, error);
    if (!made) return fail();
    std::vector<SqlRow> rows;
    if (!s.Run("SELECT value FROM ad_store_meta WHERE key = 'schema'", {}, &rows, error))
        return fail();
    if (rows.empty()) {
        if (!s.Run("INSERT INTO ad_store_meta (key, value) VALUES ('schema', $1)",
                   {std::to_string(kSchemaVersion)}, nullptr, error))
            return fail();
    } else if (ToInt(rows[0][0]) > kSchemaVersion) {
        *error = "the store was made by a later version of the server (schema " +
                 rows[0][0].value_or("") + ")";
        return fail();
    }
    // fail returns false, so the result is true only when the commit succeeded.
    return s.Run("COMMIT", {}, nullptr, error) || fail();
}

std::unique_ptr<ConfigStore> OpenConfigStore(const std::string& location,
                                             std::vector<std::string>* notes, std::string* error) {
    // Null notes or error are replaced by locals, so the code below can write to both without
    // checking.
    std::string ignored;
    if (!error) error = &ignored;
    std::vector<std::string> dropped;
    if (!notes) notes = &dropped;
    if (location.empty()) {
        *error = "no store given";
        return nullptr;
    }
    // The null probe makes Healthy query through the pool. No directory is involved here, so the
    // cleanup and the file import do not apply.
    if (IsPostgresAddress(location)) {
        return MakeSqlConfigStore(
            [location](std::string* why) { return OpenPostgresSession(location, why); }, nullptr,
            DescribePostgres(location), error);
    }
    std::error_code ec;
    std::filesystem::create_directories(location, ec);
    if (ec || !std::filesystem::is_directory(location, ec)) {
        *error = "cannot use " + location + " as the store directory";
        return nullptr;
    }
    const std::string file = location + "/" + kSqliteFile;
    // The lambdas copy the path because the store keeps them and calls them after this function
    // has returned.
    std::unique_ptr<ConfigStore> store = MakeSqlConfigStore(
        [file](std::string* why) { return OpenSqliteSession(file, why); },
        // The file where it should be, not only the one the pool has open.
        [file](std::string* why) { return OpenSqliteSession(file, why, false); }, location, error);
    if (!store) return nullptr;
    RemoveLeftovers(location, notes);
    // The cast holds because MakeSqlConfigStore builds no other type. A failed import drops the
    // store, so the server does not start with part of its configurations missing.
    if (!ImportFiles(location, static_cast<SqlConfigStore&>(*store).pool(), notes, error))
        return nullptr;
    return store;
}

// SHA-256 as 64 lowercase hex digits, the high half of each byte first: 0x3F becomes "3f". The
// result is stored and compared with later uploads, so another format would make unchanged content
// look new.
std::string ContentHash(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

// ISO 8601 in UTC with milliseconds: 1500 gives "1970-01-01T00:00:01.500Z". gmtime_r fills the
// local tm, so threads share no buffer.
std::string UtcTime(int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms % 1000));
    return text;
}

}  // namespace hr::adserver
