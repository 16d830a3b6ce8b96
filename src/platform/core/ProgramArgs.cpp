/*
 * Walks the command line one option at a time and reports output that did not reach standard
 * output. Next() must run first: it sets the name and any inline value that Value() and
 * UnusedValue() then read. Failed flushes leave their first reason in file-wide state.
 */
#include "platform/core/ProgramArgs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hr {

bool ProgramArgs::Next() {
    if (next_ >= argc_) return false;
    name_ = argv_[next_++];
    inline_.reset();
    valueTaken_ = false;
    if (name_ == "-h") name_ = "--help";
    if (name_ == "-V") name_ = "--version";
    // Splits at the first '=' only: "--name=a=b" gives "--name" and "a=b", while "-x=1" stays
    // whole.
    if (const size_t eq = name_.find('='); name_.starts_with("--") && eq != std::string::npos) {
        inline_ = name_.substr(eq + 1);
        name_.resize(eq);
    }
    return true;
}

bool ProgramArgs::Value(std::string& out) {
    valueTaken_ = true;
    if (inline_) {
        out = *inline_;
    } else {
        // The next argument is consumed whatever it looks like, even another option.
        if (next_ >= argc_) return false;
        out = argv_[next_++];
    }
    return !out.empty();
}

std::string ProgramArgs::UnusedValue() const {
    return inline_ && !valueTaken_ ? name_ + " takes no value" : "";
}

namespace {
// Whether a flush of standard output failed, and why the first did (0: a write before it
// failed, whose reason is gone).
bool stdoutFailed = false;
int firstStdoutError = 0;
}  // namespace

bool FlushStdout() {
    // Cleared so that an earlier stream error followed by a successful flush records 0, not a
    // stale reason.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    if (!stdoutFailed) firstStdoutError = errno;
    stdoutFailed = true;
    return false;
}

std::string StdoutError() {
    if (FlushStdout()) return "";
    return std::string("cannot write to standard output") +
           (firstStdoutError != 0 ? std::string(": ") + std::strerror(firstStdoutError) : "");
}

int PrintToStdout(std::string_view program, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    const std::string error = StdoutError();
    if (error.empty()) return 0;
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                 error.c_str());
    return 1;
}

}  // namespace hr
