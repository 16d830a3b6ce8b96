#pragma once
// The diagnostic log: the product's diagnostic surface. Entries have a level and a text and
// go to every registered sink; tests read them through a CaptureSink.
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hr {

enum class LogLevel { Info, Error };

struct LogEntry {
    double time = 0;  ///< real (virtual) seconds since the runtime started
    LogLevel level = LogLevel::Info;
    std::string text;
};

/// Something that receives log entries.
class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

/// `text` made safe for a terminal and any tool that reads the log: bytes that are not valid
/// UTF-8 and control characters other than line feed and tab (ESC, CR, DEL) are written as
/// \xNN, the C1 controls U+0080..U+009F as \u0080..\u009f. The log does this to every entry;
/// use it for outside text written anywhere else (standard error, standard output).
std::string PrintableText(std::string_view text);
/// The first `maxBytes` of `text` (never cutting a UTF-8 sequence), followed by
/// " ... (N bytes in all)" when it is longer; `text` itself when it fits.
std::string ClippedText(std::string_view text, size_t maxBytes);

/// Formats an entry as `<seconds, 3 decimals> <INFO|ERROR> <text>`; continuation lines of a
/// multi-line text start with two spaces. Ends with a line feed.
std::string FormatLogEntry(const LogEntry& entry);

/// Writes formatted entries to standard error; with `errorsOnly`, only the errors.
class StderrSink : public LogSink {
  public:
    explicit StderrSink(bool errorsOnly = false) : errorsOnly_(errorsOnly) {}
    void Write(const LogEntry& entry) override;

  private:
    bool errorsOnly_;
};

/// Appends formatted entries to a file. An unopenable file writes nothing; the owner reports it.
/// The first write that fails (a full disk) is told to `onWriteError` with why, and the sink
/// writes nothing more.
class FileSink : public LogSink {
  public:
    explicit FileSink(const std::string& path,
                      std::function<void(const std::string& why)> onWriteError = nullptr);
    ~FileSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    /// Why the file could not be opened ("" when it is open).
    const std::string& OpenError() const { return openError_; }
    /// Why a write failed ("" while every write arrived).
    const std::string& WriteError() const { return writeError_; }
    void Write(const LogEntry& entry) override;

  private:
    std::FILE* file_ = nullptr;
    std::string openError_;
    std::string writeError_;
    std::function<void(const std::string&)> onWriteError_;
};

/// Keeps every entry in memory, for tests and the automation `expect log` command; or, once
/// told which texts will be asked about, only which of them some entry contained and when.
class CaptureSink : public LogSink {
  public:
    void Write(const LogEntry& entry) override;
    const std::vector<LogEntry>& Entries() const { return entries_; }
    /// From now on keeps no entries (and drops those kept), only which entry last contained
    /// each of `texts`: a long run's capture stays the size of that list. Contains() and
    /// ContainsSince() then answer for those texts; Count() and CountLevel() count nothing.
    void WatchOnly(std::vector<std::string> texts);
    /// Also keeps the texts of the latest entries, up to `maxEntries` of them and `maxBytes`
    /// in all, so a text first asked about later (a script read line by line) is answered
    /// for those entries and every one after.
    void KeepRecent(size_t maxEntries, size_t maxBytes);
    /// Watches `text` too, from the kept recent entries on (after WatchOnly).
    void Watch(std::string text);
    /// How many entries (or recent texts) the capture holds in memory.
    size_t Kept() const { return entries_.size() + recent_.size(); }
    /// True when some entry so far contains `text`.
    bool Contains(std::string_view text) const;
    /// How many entries were written (since the last Clear): a mark for ContainsSince().
    size_t Written() const { return written_; }
    /// True when some entry written after the first `mark` entries contains `text`.
    bool ContainsSince(std::string_view text, size_t mark) const;
    /// Number of entries containing `text`.
    int Count(std::string_view text) const;
    /// Number of entries of the given level.
    int CountLevel(LogLevel level) const;
    void Clear();

  private:
    std::vector<LogEntry> entries_;
    size_t written_ = 0;
    bool watching_ = false;
    // Each watched text with the number of the last entry that held it (1-based; 0: none).
    std::vector<std::pair<std::string, size_t>> watched_;
    // The latest entries' numbers and texts (KeepRecent), oldest first.
    std::deque<std::pair<size_t, std::string>> recent_;
    size_t recentBytes_ = 0;
    size_t maxRecent_ = 0;
    size_t maxRecentBytes_ = 0;
};

/// The log itself: class-wide, since every layer writes to it. The clock that stamps the
/// entries is supplied by the runtime. Every entry's text is passed through PrintableText.
class Log {
  public:
    static void Info(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    /// Adds a sink; it receives entries until removed. The log does not own it.
    static void AddSink(LogSink* sink);
    static void RemoveSink(LogSink* sink);
    /// The clock used to stamp entries (null: 0).
    static void SetClock(std::function<double()> clock);
};

/// Adds a sink for the lifetime of this object.
class ScopedLogSink {
  public:
    explicit ScopedLogSink(LogSink* sink) : sink_(sink) { Log::AddSink(sink_); }
    ~ScopedLogSink() { Log::RemoveSink(sink_); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

  private:
    LogSink* sink_;
};

}  // namespace hr
