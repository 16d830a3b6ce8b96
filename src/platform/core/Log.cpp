#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace hr {

namespace {
struct LogState {
    std::vector<LogSink*> sinks;
    std::function<double()> clock;
};
LogState& State() {
    static LogState state;
    return state;
}
}  // namespace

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
    const std::string line = FormatLogEntry(entry);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

FileSink::FileSink(const std::string& path) {
    file_ = std::fopen(path.c_str(), "ae");  // not inherited by opened programs
    if (!file_) std::fprintf(stderr, "cannot open log file %s\n", path.c_str());
}

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::Write(const LogEntry& entry) {
    if (!file_) return;
    const std::string line = FormatLogEntry(entry);
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

bool CaptureSink::Contains(std::string_view text) const {
    return Count(text) > 0;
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
    LogEntry entry{s.clock ? s.clock() : 0.0, level, std::string(text)};
    // A sink may be removed while writing (a test tearing down); copy the list first.
    const std::vector<LogSink*> sinks = s.sinks;
    for (LogSink* sink : sinks)
        sink->Write(entry);
}

void Log::AddSink(LogSink* sink) {
    State().sinks.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
    auto& sinks = State().sinks;
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Log::SetClock(std::function<double()> clock) {
    State().clock = std::move(clock);
}

}  // namespace hr
