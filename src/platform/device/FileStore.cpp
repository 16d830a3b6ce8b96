#include "platform/device/FileStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace hr {

FileRead FileStore::ReadText(const std::string& path) {
    return ReadFileText(path);
}

namespace {

bool WriteThrough(const std::string& temp, const std::string& path, const std::string& text,
                  std::string* error, bool flush) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    if (fd < 0) return fail("cannot create " + temp);
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const bool r = fail("cannot write " + temp);
            ::close(fd);
            ::unlink(temp.c_str());
            return r;
        }
        written += static_cast<size_t>(n);
    }
    if (flush && ::fsync(fd) != 0) {
        const bool r = fail("cannot flush " + temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return r;
    }
    ::close(fd);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const bool r = fail("cannot replace " + path);
        ::unlink(temp.c_str());
        return r;
    }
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

}  // namespace

bool FileStore::WriteAtomically(const std::string& path, const std::string& text,
                                std::string* error, bool flush) {
    return WriteThrough(path + ".tmp", path, text, error, flush);
}

bool FileStore::WriteShared(const std::string& path, const std::string& text, std::string* error) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const std::string dir = parent.empty() ? "." : parent.string();
    const int lock = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock < 0) {
        if (error) *error = "cannot open " + dir + ": " + std::strerror(errno);
        return false;
    }
    int locked;
    while ((locked = ::flock(lock, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        if (error) *error = "cannot lock " + dir + ": " + std::strerror(errno);
        ::close(lock);
        return false;
    }
    const std::string temp =
        path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    const bool ok = WriteThrough(temp, path, text, error, true);
    ::close(lock);  // releases the lock
    return ok;
}

std::string FileStore::SetAside(const std::string& path) {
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
