#pragma once
// Where `--junit` writes its report. A regular file there (or nothing yet) is replaced whole
// each time, through a new file beside it and a rename, so a reader never sees half a report.
// A FIFO, a device or a socket (or a symbolic link to one, such as /dev/stdout) is opened once
// and gets the final report alone, as a stream. Nothing else is written: a symbolic link to a
// regular file or to nothing, or a folder, is refused, so the report never replaces a file
// other than the one named.
#include <string>

namespace hr {

class ReportFile {
  public:
    ReportFile() = default;
    ~ReportFile();
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    /// Checks `path` (and opens a stream): "" when it can take the report, else why not.
    std::string Open(const std::string& path);
    /// True for a file replaced whole each time (which can hold a report of a run in progress).
    bool Replaced() const { return stream_ < 0; }
    /// Writes `text` as the whole report: a regular file is replaced, a stream written to.
    /// False with `error` set when it cannot be.
    bool Write(const std::string& text, std::string& error);

  private:
    std::string path_;
    int stream_ = -1;
};

}  // namespace hr
