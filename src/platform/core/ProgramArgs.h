#pragma once
// The command line as every program of the game reads it: "--name=value" is "--name value",
// -h and -V are --help and --version, an empty value is no value at all, and a flag that
// takes no value refuses one. What a program prints on standard output reaches it or the
// program says so and fails.
#include <optional>
#include <string>
#include <string_view>

namespace hr {

class ProgramArgs {
  public:
    ProgramArgs(int argc, char** argv) : argc_(argc), argv_(argv) {}

    /// Moves to the next option; false when none is left.
    bool Next();
    /// The option just read, in its long form ("--help" for "-h").
    const std::string& name() const { return name_; }
    /// The option's value, after its '=' or as the next argument: false when there is none or
    /// it is empty.
    bool Value(std::string& out);
    /// The usage error of an option given a value it does not take ("--offline takes no
    /// value"), or "" when there is none. Asked once the option is handled.
    std::string UnusedValue() const;

  private:
    int argc_;
    char** argv_;
    int next_ = 1;
    std::string name_;
    std::optional<std::string> inline_;
    bool valueTaken_ = false;
};

/// Writes `text` to standard output and flushes it: 0, or 1 after one line on standard error
/// naming `program` and why it could not be written (a full disk, a closed pipe).
int PrintToStdout(std::string_view program, std::string_view text);
/// Flushes standard output: false when something written to it so far did not arrive (the
/// first failure's reason is kept for StdoutError).
bool FlushStdout();
/// Flushes standard output: "" when everything written to it so far arrived, else the line
/// that says why not.
std::string StdoutError();

}  // namespace hr
