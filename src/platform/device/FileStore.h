#pragma once
// Whole-file reads and crash-safe whole-file writes in the data directory.
#include <string>

#include "platform/core/FileText.h"

namespace hr {

class FileStore {
  public:
    /// The whole regular file, at most kMaxFileBytes (platform/core/FileText.h).
    static FileRead ReadText(const std::string& path);
    /// Writes `text` to a temporary file of its own beside `path` ("PATH.tmp-XXXXXX"), flushes
    /// it and renames it over `path`, so the file holds the old or the new text whole, also
    /// while other threads or processes write it (the last rename wins). On failure the
    /// temporary is removed and `path` is untouched. `flush` false skips the disk flush.
    static bool WriteAtomically(const std::string& path, const std::string& text,
                                std::string* error, bool flush = true);
    /// Renames an unreadable file out of the way ("NAME.corrupt-N"); returns the new name
    /// (empty when it could not be moved).
    static std::string SetAside(const std::string& path);
};

}  // namespace hr
