#pragma once
// What the sandbox SDKs keep of what they were handed: one JSON object a line, appended to a
// file in the data directory, and a timer for their simulated latencies.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace hr {

class Runtime;

/// Appends JSON lines to one file of the data directory. A file that cannot be written is
/// reported once; the game goes on.
class JsonLinesFile {
  public:
    JsonLinesFile(const Runtime& runtime, std::string fileName);
    void Append(const nlohmann::ordered_json& record);
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    bool reported_ = false;
};

/// An identifier as the records keep it: all but its last four characters hidden (all of it
/// when shorter than twelve), so records can be told apart without exposing the value.
std::string MaskIdentifier(const std::string& id);

/// Runs calls after some real seconds, on the main thread (posted, so never while the
/// application is paused). Owned by one sandbox; pending calls die with it.
class SandboxTimer {
  public:
    explicit SandboxTimer(Runtime& runtime);
    ~SandboxTimer();
    SandboxTimer(const SandboxTimer&) = delete;
    SandboxTimer& operator=(const SandboxTimer&) = delete;
    void After(double realSeconds, std::function<void()> call);

  private:
    struct Pending {
        double due;
        std::function<void()> call;
    };
    Runtime& runtime_;
    int hook_ = 0;
    double now_ = 0;
    std::vector<Pending> pending_;
};

}  // namespace hr
