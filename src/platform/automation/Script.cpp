/*
 * Turns script text into command lines and runs them against the registry. Each line goes from the
 * stream buffer through comment stripping to the registry's parser, and is then either collected
 * into a Script or handed straight to the run loop. Both RunScript overloads share that loop,
 * which pulls lines from a callback and stops at the first failure. A reader's false means either
 * the end or a bad line, and only the error text tells which.
 */
#include "platform/automation/Script.h"

#include <optional>
#include <string_view>

#include "platform/automation/CommandHelpers.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace hr {

namespace {
constexpr size_t kQuotedCharacters = 200;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
}  // namespace

// Counts characters but cuts by bytes, so in valid UTF-8 the cut falls between characters: 300
// two-byte letters give a cut at byte 400.
std::string QuotedText(std::string_view text) {
    size_t bytes = 0;
    for (size_t characters = 0; bytes < text.size() && characters < kQuotedCharacters;
         ++characters) {
        ++bytes;  // past the lead byte and the continuation bytes after it
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
            ++bytes;
    }
    return ClippedText(text, bytes);
}

bool ScriptReader::Next(ScriptLine& out, std::string& error) {
    error.clear();
    std::streambuf* in = in_.rdbuf();
    for (std::string line;; line.clear()) {
        // Stays true only when the input ends before a single byte is read. A last line without a
        // newline is still parsed, and an empty line is not taken for the end.
        bool ended = true;
        for (int c; (c = in->sbumpc()) != std::char_traits<char>::eof();) {
            ended = false;
            if (c == '\n') break;
            // Tested before the append, so a line of exactly kMaxLineBytes passes and one more
            // byte fails. The line is not counted yet, hence number_ + 1 in the message.
            if (line.size() == kMaxLineBytes) {
                error = "script line " + std::to_string(number_ + 1) + " is longer than " +
                        std::to_string(kMaxLineBytes) + " bytes: " + QuotedText(line);
                return false;
            }
            line.push_back(static_cast<char>(c));
        }
        if (ended && line.empty()) return false;
        ++number_;
        if (number_ == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        // Blank lines have already been counted, so the numbers in messages match the file. The
        // '\r' lets an empty line with a CRLF ending count as blank.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const std::string why = registry_.Parse(line, number_, out);
        if (!why.empty()) {
            error = "script line " + std::to_string(number_) + ": " + why;
            return false;
        }
        return true;
    }
}

bool ParseScript(std::istream& in, const CommandRegistry& registry, Script& out,
                 std::string& error) {
    ScriptReader reader(in, registry);
    for (ScriptLine line; reader.Next(line, error);)
        out.lines.push_back(std::move(line));
    // Lines parsed before a bad one remain in `out`.
    return error.empty();
}

std::vector<std::string> LogTextsAskedFor(const CommandRegistry& registry, const Script& script) {
    std::vector<std::string> texts;
    for (const ScriptLine& line : script.lines) {
        ScriptLine condition;
        double timeout = 0;
        // A wait is searched through its inner condition; if that does not parse, the line itself
        // is used.
        const bool waits = line.name == "wait until" &&
                           ParseWaitCondition(registry, line, condition, timeout).empty();
        const std::string text = automation::ExpectedLogText(waits ? condition : line);
        if (!text.empty()) texts.push_back(text);
    }
    return texts;
}

int RunScript(Runtime& runtime, const CommandRegistry& registry, const Script& script,
              std::string& error) {
    size_t next = 0;
    return RunScript(
        runtime, registry,
        [&](ScriptLine& line, std::string&) {
            // Leaves `error` alone, so the caller must pass it in empty to get 0 at the end.
            if (next == script.lines.size()) return false;
            line = script.lines[next++];
            return true;
        },
        error);
}

int RunScript(Runtime& runtime, const CommandRegistry& registry,
              const std::function<bool(ScriptLine&, std::string&)>& next, std::string& error) {
    std::optional<ScriptLine> last;
    for (ScriptLine line; next(line, error);) {
        // Tested once a further line has arrived, so a game that quits during the last line still
        // gives 0.
        if (last && runtime.QuitRequested()) {
            // The lines below never ran, so their expectations were not met.
            error = "script line " + std::to_string(last->number) + " (" + QuotedText(last->text) +
                    ") was the last to run: the game quit before line " +
                    std::to_string(line.number) + " (" + QuotedText(line.text) + ")";
            return 1;
        }
        // The result is used unchecked: lines must come from a registry that holds the same
        // commands.
        const CommandSpec* command = registry.Find(line.name);
        const double start = runtime.clock().realTime;
        CommandResult result;
        try {
            result = command->run(runtime, line);
        } catch (const std::exception& e) {
            result = CommandResult::Fail(e.what());
        }
        // Observers hear of a failing line too, because they are called before the failure
        // returns.
        for (const LineObserver& observe : registry.LineObservers())
            observe(line, result, runtime.clock().realTime - start);
        if (!result.ok) {
            error = "script line " + std::to_string(line.number) + " (" + QuotedText(line.text) +
                    "): " + result.message;
            return 1;
        }
        last = std::move(line);
    }
    return error.empty() ? 0 : 2;
}

}  // namespace hr
