/*
 * Turns log calls into entries and hands them to the registered sinks. Log::Write stamps the time,
 * escapes the text once and passes the same entry to each sink in the order they were added. The
 * stderr and file sinks format it as lines, while the capture sink stores it or, in watching mode,
 * notes the number of the last entry that matched each watched text. The sink list and the clock
 * are the state shared by the whole process; entry numbers belong to each capture.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace hr {

namespace {
struct LogState {
    std::vector<LogSink*> sinks;
    std::function<double()> clock;
};
// Built on first call, so code that logs or adds a sink during static initialisation finds it
// ready.
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

namespace {

// The length of the valid UTF-8 sequence starting at `s[i]`, or 0 when the byte there starts
// none (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t Utf8Length(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t n = 0;
    unsigned char lo = 0x80, hi = 0xbf;  // the range of the second byte
    if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        // After 0xe0 a second byte below 0xa0 would spell a code point under U+0800, an overlong
        // form; after 0xed one above 0x9f would spell a surrogate.
        if (c == 0xe0) lo = 0xa0;
        if (c == 0xed) hi = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        // Same idea for four bytes: 0xf0 needs at least 0x90 to reach U+10000, and 0xf4 at most
        // 0x8f to stay within U+10FFFF.
        if (c == 0xf0) lo = 0x90;
        if (c == 0xf4) hi = 0x8f;
    } else {
        return 0;
    }
    // Must come before the reads below, which would otherwise run past the end.
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xbf) return 0;
    return n;
}

bool PlainByte(unsigned char c) {
    return (c >= 0x20 && c < 0x7f) || c == '\n' || c == '\t';
}

}  // namespace

std::string PrintableText(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && PlainByte(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == text.size()) return std::string(text);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(text.substr(0, i));
    out.reserve(text.size() + 16);
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (PlainByte(c)) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const size_t n = c >= 0x80 ? Utf8Length(text, i) : 0;
        if (n == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
            // A C1 control: terminals take U+009B for the start of a control sequence.
            const auto code = static_cast<unsigned char>(text[i + 1]);
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 15];
        } else if (n > 0) {
            out.append(text.substr(i, n));
        } else {
            // Only one byte is escaped before scanning resumes, so a broken sequence loses nothing
            // after it: e2 82 41 becomes \xe2\x82A.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            i += 1;
            continue;
        }
        i += n;
    }
    return out;
}

std::string ClippedText(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // text[cut] is the first byte dropped. With "a" plus a three-byte character and maxBytes 3,
    // cut goes 3, 2, 1 and stops at the lead byte, leaving "a". Backing up ends after three steps,
    // so a run of stray continuation bytes cannot eat the whole text.
    size_t cut = maxBytes;
    // Back up over continuation bytes so that the cut falls between sequences.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80 && maxBytes - cut < 3)
        --cut;
    return std::string(text.substr(0, cut)) + " ... (" + std::to_string(text.size()) +
           " bytes in all)";
}

std::string FormatLogEntry(const LogEntry& entry) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%.3f %s ", entry.time,
                  entry.level == LogLevel::Info ? "INFO" : "ERROR");
    std::string out = stamp;
    const std::string& text = entry.text;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && i + 1 == text.size()) break;  // the entry ends its own line
        out += text[i];
        if (text[i] == '\n') out += "  ";
    }
    out += '\n';
    return out;
}

void StderrSink::Write(const LogEntry& entry) {
    if (errorsOnly_ && entry.level != LogLevel::Error) return;
    const std::string line = FormatLogEntry(entry);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

FileSink::FileSink(const std::string& path, std::function<void(const std::string&)> onWriteError)
    : onWriteError_(std::move(onWriteError)) {
    file_ = std::fopen(path.c_str(), "ae");  // not inherited by opened programs
    if (!file_) openError_ = std::strerror(errno);
}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::Write(const LogEntry& entry) {
    if (!file_ || !writeError_.empty()) return;
    const std::string line = FormatLogEntry(entry);
    // A short fwrite need not set errno; clearing it keeps an older error from being reported as
    // the reason.
    errno = 0;
    // Flushing per entry makes a full disk show up at the entry that hit it.
    const bool written =
        std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fflush(file_) == 0;
    if (written) return;
    // Set before the callback runs: if the callback logs, this sink's Write returns at its first
    // check instead of recursing.
    writeError_ = errno != 0 ? std::strerror(errno) : "the write failed";
    if (onWriteError_) onWriteError_(writeError_);
}

void CaptureSink::Write(const LogEntry& entry) {
    ++written_;
    if (!watching_) {
        entries_.push_back(entry);
        return;
    }
    for (auto& [text, last] : watched_)
        if (entry.text.find(text) != std::string::npos) last = written_;
    if (maxRecent_ == 0) return;
    recent_.emplace_back(written_, entry.text);
    recentBytes_ += entry.text.size();
    // The newest text stays even if it alone exceeds the byte limit. With a limit of 10 bytes,
    // texts of 4, 5 and 8 shrink from 17 to 13 to 8.
    while (recent_.size() > maxRecent_ || (recentBytes_ > maxRecentBytes_ && recent_.size() > 1)) {
        recentBytes_ -= recent_.front().second.size();
        recent_.pop_front();
    }
}

void CaptureSink::KeepRecent(size_t maxEntries, size_t maxBytes) {
    maxRecent_ = maxEntries;
    maxRecentBytes_ = maxBytes;
}

void CaptureSink::Watch(std::string text) {
    for (const auto& w : watched_)
        if (w.first == text) return;
    size_t last = 0;
    // Runs oldest to newest, so the last match wins.
    for (const auto& [number, entryText] : recent_)
        if (entryText.find(text) != std::string::npos) last = number;
    watched_.emplace_back(std::move(text), last);
    // Read line by line, a script may ask about ever more texts: the oldest go.
    if (maxRecent_ != 0 && watched_.size() > maxRecent_) watched_.erase(watched_.begin());
}

void CaptureSink::WatchOnly(std::vector<std::string> texts) {
    watching_ = true;
    entries_ = {};
    watched_.clear();
    for (std::string& t : texts)
        watched_.emplace_back(std::move(t), 0);
}

// Watching mode, the limits and the watched texts survive. Numbering restarts, so marks taken
// earlier no longer apply.
void CaptureSink::Clear() {
    entries_.clear();
    recent_.clear();
    recentBytes_ = 0;
    written_ = 0;
    for (auto& w : watched_)
        w.second = 0;
}

bool CaptureSink::Contains(std::string_view text) const {
    return ContainsSince(text, 0);
}

bool CaptureSink::ContainsSince(std::string_view text, size_t mark) const {
    // Here `text` must equal a watched text exactly; an unwatched one gives false. With mark 5, a
    // last match at entry 6 counts and one at 5 does not.
    if (watching_)
        return std::any_of(watched_.begin(), watched_.end(),
                           [&](const auto& w) { return w.first == text && w.second > mark; });
    // Entry n sits at index n - 1, so skipping `mark` elements starts at entry mark + 1; the min
    // keeps a large mark within the vector.
    return std::any_of(entries_.begin() + static_cast<long>(std::min(mark, entries_.size())),
                       entries_.end(),
                       [&](const LogEntry& e) { return e.text.find(text) != std::string::npos; });
}

int CaptureSink::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
        return e.text.find(text) != std::string::npos;
    }));
}

int CaptureSink::CountLevel(LogLevel level) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [&](const LogEntry& e) { return e.level == level; }));
}

void Log::Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    LogEntry entry{s.clock ? s.clock() : 0.0, level, PrintableText(text)};
    // A sink may be removed while writing (a test tearing down); copy the list first.
    const std::vector<LogSink*> sinks = s.sinks;
    // A sink added during this loop first sees the next entry.
    for (LogSink* sink : sinks)
        sink->Write(entry);
}

void Log::AddSink(LogSink* sink) {
    State().sinks.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
    auto& sinks = State().sinks;
    // Removes every registration of the pointer; an unknown one changes nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetClock(std::function<double()> clock) {
    State().clock = std::move(clock);
}

}  // namespace hr
