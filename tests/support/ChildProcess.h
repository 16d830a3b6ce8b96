#pragma once
// A program the test starts, its standard error on a pipe; killed (SIGKILL) with the object.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace hrtest {

class ChildProcess {
  public:
    /// Starts `argv[0]` (a path) with the rest as its arguments; standard output is dropped.
    explicit ChildProcess(std::vector<std::string> argv) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        err_ = ::fdopen(fds[0], "r");
    }
    ~ChildProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (drain_.joinable()) drain_.join();
        if (err_) std::fclose(err_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Reads the rest of its standard error on a thread of its own, so its log never fills
    /// the pipe; the lines are kept for Output.
    void DiscardOutput() {
        drain_ = std::thread([this] {
            for (std::string line = Line(); !line.empty(); line = Line()) {
                std::lock_guard lock(mutex_);
                kept_ += line + "\n";
            }
        });
    }
    /// What DiscardOutput has read so far.
    std::string Output() {
        std::lock_guard lock(mutex_);
        return kept_;
    }
    /// The next line of its standard error ("" at the end).
    std::string Line() {
        char buf[4096];
        if (!err_ || !std::fgets(buf, sizeof buf, err_)) return "";
        std::string line = buf;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }
    /// Waits for it to end; its exit status (-1 when killed by a signal).
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// True while it runs (reaps it once it has ended).
    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
        pid_ = -1;
        return false;
    }
    void Signal(int sig) { ::kill(pid_, sig); }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    FILE* err_ = nullptr;
    std::thread drain_;
    std::mutex mutex_;
    std::string kept_;
};

}  // namespace hrtest
