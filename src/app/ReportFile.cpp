/*
 * Delivers the report in one of two ways, chosen in Open and remembered in stream_: a descriptor
 * of 0 or more is written to directly, while -1 makes each Write fill a temporary file and rename
 * it over the path. Open must succeed before Write, as it sets both path_ and that choice.
 */
#include "app/ReportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace hr {

namespace {

bool IsStream(mode_t mode) {
    return S_ISFIFO(mode) || S_ISCHR(mode) || S_ISBLK(mode) || S_ISSOCK(mode);
}

std::string Why(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const std::string& text) {
    // write may accept only part of the text, so each pass goes on from what was taken. A call
    // interrupted by a signal is repeated.
    for (size_t written = 0; written < text.size();) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ReportFile::~ReportFile() {
    if (stream_ >= 0) ::close(stream_);
}

std::string ReportFile::Open(const std::string& path) {
    path_ = path;
    struct stat link {};
    // lstat looks at the link itself, so a symbolic link can be told from its target.
    if (::lstat(path.c_str(), &link) != 0) {
        if (errno == ENOENT) return "";  // made by the first write
        return Why(path);
    }
    if (S_ISREG(link.st_mode)) return "";
    struct stat target {};
    if (S_ISLNK(link.st_mode) && ::stat(path.c_str(), &target) != 0)
        return path + " is a symbolic link to nothing";
    if (S_ISLNK(link.st_mode) && !IsStream(target.st_mode))
        return path + " is a symbolic link to a file: name the file itself";
    if (S_ISDIR(link.st_mode)) return path + " is a folder";
    // A FIFO waits here for its reader.
    stream_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (stream_ < 0) return Why(path);
    struct stat opened {};
    // The path may have come to name something else since lstat, so the type is checked again on
    // the descriptor that will be written to.
    if (::fstat(stream_, &opened) != 0 || !IsStream(opened.st_mode)) {
        ::close(stream_);
        stream_ = -1;
        return path + " changed while it was opened";
    }
    return "";
}

bool ReportFile::Write(const std::string& text, std::string& error) {
    if (stream_ >= 0) {
        if (WriteAll(stream_, text)) return true;
        error = std::strerror(errno);
        return false;
    }
    // A name of our own beside the report (O_EXCL: never one that is already there).
    std::vector<char> temp(path_.begin(), path_.end());
    for (const char c : std::string(".XXXXXX"))
        temp.push_back(c);
    temp.push_back('\0');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = Why("cannot create a file beside it");
        return false;
    }
    // The mask can only be read by setting it, so it is put back at once. mkostemp creates the
    // file with mode 0600; a mask of 022 turns that into 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, text);
    if (!ok) error = std::strerror(errno);
    // A failed close counts as a failed write, but does not replace an earlier error.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = std::strerror(errno);
    }
    if (ok && ::rename(temp.data(), path_.c_str()) != 0) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) ::unlink(temp.data());
    return ok;
}

}  // namespace hr
