#pragma once
// Whole-file reads and crash-safe whole-file writes in the data directory.
#include <string>

#include "platform/core/FileText.h"

namespace hr {

class FileStore {
  public:
    /// The whole regular file, at most kMaxFileBytes (platform/core/FileText.h).
    static FileRead ReadText(const std::string& path);
    /// Writes `text` to a temporary file beside `path`, flushes it and renames it over `path`,
    /// so the file holds the old or the new text whole. `flush` false skips the disk flush.
    static bool WriteAtomically(const std::string& path, const std::string& text,
                                std::string* error, bool flush = true);
    /// The same (flushed) for a file that several processes or threads write: under an
    /// exclusive lock on its directory, held until the rename is done, and through a temporary
    /// name no other writer uses, so concurrent writers never mix their texts or lose their
    /// temporary file.
    static bool WriteShared(const std::string& path, const std::string& text, std::string* error);
    /// Renames an unreadable file out of the way ("NAME.corrupt-N"); returns the new name
    /// (empty when it could not be moved).
    static std::string SetAside(const std::string& path);
};

}  // namespace hr
