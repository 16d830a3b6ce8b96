#pragma once
// The upload tokens a server accepts: a file of `NAME TOKEN` lines, read at start and again on
// request (SIGHUP). A presented token is compared with every stored one in time that does not
// depend on where they differ, and only the token's name ever leaves this class, so logs,
// answers and the store name who wrote, never the secret.
#include <cstddef>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace hr::adserver {

class TokenBook {
  public:
    /// Reads `path`: one `NAME TOKEN` a line (separated by spaces or tabs); empty lines and
    /// lines starting with `#` are skipped. A name is 1 to 64 of `A-Z a-z 0-9 . _ - @`; a token
    /// is printable ASCII without spaces. Names and tokens are unique. On failure the book
    /// keeps what it held and `error` says which line is wrong (never what it holds).
    bool Load(const std::string& path, std::string* error);
    /// The name of `token`, or nothing when no stored token equals it.
    std::optional<std::string> NameOf(std::string_view token) const;
    size_t size() const;

  private:
    struct Entry {
        std::string name;
        std::string token;
    };
    mutable std::shared_mutex mutex_;
    std::vector<Entry> entries_;
};

/// True when `a` equals `secret`, taking the same time for every `a` of one length.
bool SameSecret(std::string_view a, std::string_view secret);

}  // namespace hr::adserver
