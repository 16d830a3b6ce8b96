#pragma once
// Whole files read into memory, with the two refusals every reader of the game's files needs:
// a path that is not a regular file (a FIFO or a device, whose read could wait for ever or
// never end) and a file larger than the limit (which would take the memory it names).
#include <cstddef>
#include <string>

namespace hr {

struct FileRead {
    enum class Status { Ok, Missing, Error };
    Status status = Status::Missing;
    std::string text;
    std::string error;  ///< why it could not be read (Error only)
};

/// The most any game file may hold: far above the largest content, settings or save file.
constexpr std::size_t kMaxFileBytes = std::size_t{32} << 20;

/// Reads the regular file at `path` whole, at most `maxBytes`; never waits on what it opens.
FileRead ReadFileText(const std::string& path, std::size_t maxBytes = kMaxFileBytes);

}  // namespace hr
