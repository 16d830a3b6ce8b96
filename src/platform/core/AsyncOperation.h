#pragma once
// The progress of an asynchronous scene load; a routine can co_await it.

namespace hr {

class AsyncOperation {
  public:
    /// From 0 when the load starts to 1 when the scene has switched.
    double progress() const { return progress_; }
    bool isDone() const { return done_; }

  private:
    friend class Runtime;
    double progress_ = 0;
    bool done_ = false;
};

}  // namespace hr
