#pragma once
// A temporary directory for the whole of a fuzzing run, removed when the program ends.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace hrfuzz {

class TempDir {
  public:
    TempDir() {
        path_ = (std::filesystem::temp_directory_path() / "hrfuzz-XXXXXX").string();
        if (!::mkdtemp(path_.data())) abort();
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

}  // namespace hrfuzz
