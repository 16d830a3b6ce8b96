#pragma once
// The test fixture: a fresh runtime on the virtual clock, a temporary data directory, a
// captured log, and the shipped settings with a test's own laid over them. It needs the
// platform only; BootGame is the one part that needs the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace hrtest {

/// A temporary directory (in `parent`, by default the temporary folder) removed with the object.
class TempDir {
  public:
    explicit TempDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

/// Reads a whole file ("" when missing).
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

/// The shipped settings (assets/settings.json) with `overlay` laid over them.
hr::Settings TestSettings(const nlohmann::json& overlay = nlohmann::json::object());

/// Boots a runtime; the log goes to `log`. Use `Boot` again to restart with the same data
/// directory (a second launch).
class TestRuntime {
  public:
    explicit TestRuntime(const nlohmann::json& settingsOverlay = nlohmann::json::object());
    ~TestRuntime();

    /// Tears down the running runtime (if any) and boots a new one on the same data directory.
    void Boot(const nlohmann::json& settingsOverlay = nlohmann::json::object());
    /// Also registers the game's scenes (InstallGame) and loads scene 0. Defined with the
    /// game's test support (GameRuntime.cpp): the platform's tests, which link the platform
    /// alone, cannot call it.
    void BootGame(const nlohmann::json& settingsOverlay = nlohmann::json::object());
    /// Loads each screen of the game in turn (after BootGame) and runs two frames on it.
    /// Defined with BootGame.
    void VisitEveryScreen();
    void Shutdown();

    hr::Runtime& rt() { return *runtime_; }
    hr::CaptureSink& log() { return log_; }
    const TempDir& data() const { return data_; }

    void RunSeconds(double s) { runtime_->RunSeconds(s); }
    void RunFrames(int n) { runtime_->RunFrames(n); }
    /// Runs frames until `done` or `maxSeconds` pass; true when `done` held.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds);
    /// The object at PATH (Runtime::FindObject rules); throws when there is none.
    hr::GameObject& Object(const std::string& path);
    /// Presses the button at PATH (Runtime::FindObject rules); fails the test if it cannot.
    void Click(const std::string& path);
    /// The real time (virtual seconds) of the first log entry containing `text`, or -1.
    double LogTime(const std::string& text) const;

  private:
    TempDir data_;
    hr::CaptureSink log_;
    std::unique_ptr<hr::ScopedLogSink> sink_;
    std::unique_ptr<hr::Runtime> runtime_;
};

}  // namespace hrtest
