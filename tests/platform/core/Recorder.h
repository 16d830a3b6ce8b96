#pragma once
// A journal of what components were told, frame by frame, and a component that writes to it:
// "a.Awake a.OnEnable | a.Start a.Update" ("|" starts each frame).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"

namespace hrtest {

class Journal {
  public:
    /// Starts marking frames ("|") at the input step of every frame of `rt`.
    void Attach(hr::Runtime& rt) {
        rt.AddHook(hr::FramePhase::Input, [this](double) { Add("|"); });
    }
    void Add(const std::string& event) { events_.push_back(event); }
    std::string Text() const {
        std::string out;
        for (const std::string& e : events_)
            out += (out.empty() ? "" : " ") + e;
        return out;
    }
    void Clear() { events_.clear(); }

  private:
    std::vector<std::string> events_;
};

/// Records its steps as "<name>.<Step>". FixedUpdate only when `everyStep` or `fixedSteps`,
/// LateUpdate only when `everyStep`.
class Recorder : public hr::Component {
  public:
    Recorder(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    std::function<void(Recorder&)> onAwake, onStart, onUpdate;
    bool everyStep = false;
    bool fixedSteps = false;
    void Note(const std::string& what) { journal_.Add(name_ + "." + what); }

  protected:
    void Awake() override {
        Note("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override {
        if (everyStep || fixedSteps) Note("FixedUpdate");
    }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        if (everyStep) Note("LateUpdate");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

  private:
    Journal& journal_;
    std::string name_;
};

/// Runs an action in its Update of a given frame (Time::FrameCount()); made before the
/// objects under test, so it updates first.
class Driver : public hr::Component {
  public:
    std::map<std::int64_t, std::vector<std::function<void()>>> at;

  protected:
    void Update() override {
        if (auto it = at.find(hr::Time::FrameCount()); it != at.end())
            for (const auto& action : it->second)
                action();
    }
};

}  // namespace hrtest
