/*
 * Reads a regular file whole into memory under a size limit, telling a missing file apart from one
 * that cannot be read. Type and size are checked on the open descriptor, so they concern the very
 * file being read, even if the path is replaced meanwhile.
 */
#include "platform/core/FileText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace hr {

FileRead ReadFileText(const std::string& path, std::size_t maxBytes) {
    FileRead r;
    // Opened without waiting: a FIFO with no writer would otherwise hold the open itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Returns the default status, Missing, with no error text; ENOTDIR means a parent in the
        // path is not a directory.
        if (errno == ENOENT || errno == ENOTDIR) return r;
        r.status = FileRead::Status::Error;
        r.error = "cannot open " + path + ": " + std::strerror(errno);
        return r;
    }
    // The message is built before the call, so strerror sees errno before close can change it.
    auto fail = [&](std::string why) {
        ::close(fd);
        r.status = FileRead::Status::Error;
        r.error = std::move(why);
        r.text.clear();
        return r;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail("cannot read " + path + ": " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return fail(path + " is a directory");
    if (!S_ISREG(st.st_mode)) return fail(path + " is not a regular file");
    const std::string tooLarge = path + " is larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) return fail(tooLarge);
    r.text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // The reported size is only a first guess. A 100-byte file fills its buffer, which grows to
    // 4296 bytes so that the next read can return 0 and show the end.
    for (;;) {
        // One byte past the limit tells a file that grew while it was read.
        if (got == r.text.size()) r.text.resize(std::min(maxBytes + 1, got * 2 + 4096));
        const ssize_t n = ::read(fd, r.text.data() + got, r.text.size() - got);
        // A signal interrupted the read before any data came, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot read " + path + ": " + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        if (got > maxBytes) return fail(tooLarge);
    }
    ::close(fd);
    r.text.resize(got);
    r.status = FileRead::Status::Ok;
    return r;
}

}  // namespace hr
