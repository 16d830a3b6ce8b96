#pragma once
// Where the ad server keeps its configurations: every accepted upload of an application on a
// platform is a numbered version with who sent it, from where, when and its content hash; the
// highest number is the one the fetch serves. Two back ends share one schema: an embedded
// SQLite file (one server, or several processes on one machine) and PostgreSQL (a fleet of
// servers on several machines). Outside text reaches either only as bound parameters.
//
//   ad_config_versions (platform, bundle_id, version)  the history, one row per version
//     created_ms    milliseconds since 1970 (UTC) of the push or rollback
//     token_name    the name of the token that sent it ("" when pushes need none)
//     client        the address the request came from
//     content_hash  SHA-256 of `content`, lower-case hex
//     restored_from the version a rollback copied, or NULL for a push
//     content       the upload, checked and normalised
//   ad_store_meta (key, value)                         the schema's own facts
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hr::adserver {

/// One version of an application's configuration, without its content.
struct ConfigVersion {
    int64_t number = 0;
    int64_t createdMs = 0;
    std::string tokenName;
    std::string client;
    std::string contentHash;
    std::optional<int64_t> restoredFrom;
};

/// Who sent a push or rollback.
struct ConfigOrigin {
    std::string tokenName;
    std::string client;
};

/// The version a fetch serves.
struct CurrentConfig {
    enum class Status { Found, Missing, Error };
    Status status = Status::Missing;
    std::string error;  ///< when Error
    ConfigVersion version;
    std::string content;
};

/// What a push or rollback did.
struct StoreWrite {
    enum class Status {
        Created,    ///< a new version, `version`
        Unchanged,  ///< the content is the current version's already: no new version
        NoSuchVersion,
        Error,
    };
    Status status = Status::Error;
    std::string error;  ///< when Error
    int64_t version = 0;
};

struct VersionList {
    bool ok = false;
    std::string error;
    std::vector<ConfigVersion> versions;  ///< oldest first
};

class ConfigStore {
  public:
    virtual ~ConfigStore() = default;

    /// The highest version of `bundleId` on `platform` (both already checked).
    virtual CurrentConfig Current(const std::string& platform, const std::string& bundleId) = 0;
    /// Stores `content` as a new version in one transaction, unless it equals the current one.
    virtual StoreWrite Push(const std::string& platform, const std::string& bundleId,
                            const std::string& content, const ConfigOrigin& origin) = 0;
    /// Makes the content of version `number` current again, as a new version that records
    /// the version it restored (so the history also tells who rolled back, and when).
    virtual StoreWrite Rollback(const std::string& platform, const std::string& bundleId,
                                int64_t number, const ConfigOrigin& origin) = 0;
    virtual VersionList Versions(const std::string& platform, const std::string& bundleId) = 0;
    /// True when the store answers a query now (else `error` says why).
    virtual bool Healthy(std::string* error) = 0;
    /// Where it is, for the start-up line (a PostgreSQL address without its password).
    virtual std::string Describe() const = 0;
};

/// Opens (creating the schema when needed) the store at `location`: a "postgresql://" or
/// "postgres://" address, else a directory that holds the SQLite file. A directory that
/// still holds the files of the earlier file store has them imported once, at the first
/// start; the files stay. `notes` receives a line for each file not imported and each
/// leftover temporary file removed. Null (with `error`) when the store cannot be used.
std::unique_ptr<ConfigStore> OpenConfigStore(const std::string& location,
                                             std::vector<std::string>* notes, std::string* error);

/// SHA-256 of `text` in lower-case hex.
std::string ContentHash(const std::string& text);

/// Milliseconds since 1970 as "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string UtcTime(int64_t ms);

}  // namespace hr::adserver
