/*
 * Turns a text file of names and tokens into a list in memory and finds the name that belongs to a
 * presented token. Load reads and checks the whole file into local variables and takes the lock
 * exclusively only to swap the finished list in, so lookups go on against the old list meanwhile
 * and a failed load changes nothing. NameOf and size take the same lock shared, so they can run
 * side by side.
 */
#include "adserver/TokenBook.h"

#include <mutex>
#include <set>

#include "platform/device/FileStore.h"

namespace hr::adserver {
namespace {

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '@';
}

// Bytes from 0x80 up fail whether char is signed or not: as negative values they are below the
// space, as positive ones above 0x7F.
bool IsTokenChar(char c) {
    return c > ' ' && c < 0x7F;
}

// The carriage return counts as blank so that a file with CRLF line ends does not carry it into
// the token.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

/// The words of a line separated by blanks.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

}  // namespace

bool SameSecret(std::string_view a, std::string_view secret) {
    // Every byte of `a` is looked at whatever the others hold; only the lengths may show.
    unsigned char diff = a.size() == secret.size() ? 0 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        // The index wraps so that a longer `a` never reads past the secret: five bytes against
        // three read 0, 1, 2, 0, 1, and the unequal lengths have already set `diff`. An empty
        // secret would make the modulo divide by zero, hence the test.
        const char s = secret.empty() ? '\0' : secret[i % secret.size()];
        diff |= static_cast<unsigned char>(a[i] ^ s);
    }
    return diff == 0;
}

bool TokenBook::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const FileRead file = FileStore::ReadText(path);
    if (file.status == FileRead::Status::Missing) return fail("no tokens file " + path);
    if (file.status == FileRead::Status::Error)
        return fail("cannot read the tokens file " + path + ": " + file.error);

    std::vector<Entry> entries;
    std::set<std::string, std::less<>> names;
    std::set<std::string, std::less<>> tokens;
    std::string_view text = file.text;
    for (int number = 1; !text.empty(); ++number) {
        const size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        // When the newline is the last character, eol + 1 equals the size and substr gives an
        // empty view, which ends the loop.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        const std::vector<std::string_view> words = Words(line);
        // Only a first word starting with `#` makes a comment; `bob abc #old` has three words and
        // is refused below.
        if (words.empty() || words[0].starts_with('#')) continue;
        const std::string where = path + " line " + std::to_string(number);
        if (words.size() != 2) return fail(where + " is not `NAME TOKEN`");
        const std::string_view name = words[0];
        const std::string_view token = words[1];
        if (name.size() > 64) return fail(where + ": the name is longer than 64 characters");
        for (const char c : name)
            if (!IsNameChar(c)) return fail(where + ": the name may hold only A-Z a-z 0-9 . _ - @");
        for (const char c : token)
            if (!IsTokenChar(c)) return fail(where + ": the token holds a character it may not");
        if (!names.emplace(name).second) return fail(where + ": the name is given twice");
        if (!tokens.emplace(token).second)
            return fail(where + ": the token is the same as an earlier line's");
        // The views point into `file.text`, which ends with this call, so the entry needs copies.
        entries.push_back({std::string(name), std::string(token)});
    }
    std::unique_lock lock(mutex_);
    entries_ = std::move(entries);
    return true;
}

// Load admits no token twice, so at most one entry matches and going on after a match cannot
// change the answer. An empty token never gets a name.
std::optional<std::string> TokenBook::NameOf(std::string_view token) const {
    std::shared_lock lock(mutex_);
    std::optional<std::string> found;
    // Every entry is compared, so the time taken does not tell which one matched.
    for (const Entry& e : entries_)
        if (SameSecret(token, e.token) && !token.empty()) found = e.name;
    return found;
}

size_t TokenBook::size() const {
    std::shared_lock lock(mutex_);
    return entries_.size();
}

}  // namespace hr::adserver
