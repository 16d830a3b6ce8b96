#include "platform/device/FileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace hr {

FileRead FileStore::ReadText(const std::string& path) {
    return ReadFileText(path);
}

bool FileStore::WriteAtomically(const std::string& path, const std::string& text,
                                std::string* error, bool flush) {
    // A temporary name of this write's own in the same folder (so the rename stays on one file
    // system): two writers of one file never write into or rename each other's temporary.
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    if (fd < 0) return fail("cannot create a temporary file for " + path);
    auto failAndRemove = [&](const std::string& what, bool open) {
        const bool r = fail(what);
        if (open) ::close(fd);
        ::unlink(temp.c_str());
        return r;
    };
    // mkostemp makes the file private to its owner; the file it replaces was readable by all.
    if (::fchmod(fd, 0644) != 0) return failAndRemove("cannot set the mode of " + temp, true);
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failAndRemove("cannot write " + temp, true);
        }
        written += static_cast<size_t>(n);
    }
    if (flush && ::fsync(fd) != 0) return failAndRemove("cannot flush " + temp, true);
    if (::close(fd) != 0) return failAndRemove("cannot write " + temp, false);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return failAndRemove("cannot replace " + path, false);
    if (flush) {  // the rename itself reaches the disk with its directory
        const std::filesystem::path dir = std::filesystem::path(path).parent_path();
        const int dirFd =
            ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    }
    return true;
}

std::string FileStore::SetAside(const std::string& path) {
    // Takes the first free number from 1 to 999, so earlier set-aside files are not overwritten; a
    // failed rename ends the search at once.
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = path + ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (std::filesystem::exists(aside, ec)) continue;
        std::filesystem::rename(path, aside, ec);
        return ec ? std::string() : aside;
    }
    return {};
}

}  // namespace hr
