/*
 * Turns one line of script text into a checked command, and keeps the registry that commands, dump
 * parts and line observers are added to. Parse splits the line into words, looks the name up,
 * fills the ScriptLine and runs that command's own check, so a command has to be added before a
 * line that uses it is parsed. Errors travel as text, with an empty string meaning success. The
 * helpers in `automation` supply argument checks and failure messages that the command sets share.
 */
#include "platform/automation/Commands.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/automation/CommandHelpers.h"
#include "platform/automation/Script.h"
#include "platform/core/Runtime.h"

namespace hr {

namespace {
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}
std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}
}  // namespace

void CommandRegistry::Add(const std::string& name, CommandSpec command) {
    commands_[name] = std::move(command);
}

// The pointer refers into the map: adding other names leaves it valid, while adding the same name
// again overwrites the command it points to.
const CommandSpec* CommandRegistry::Find(const std::string& name) const {
    auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : &it->second;
}

bool CommandRegistry::IsFamily(const std::string& word) const {
    // Names are sorted, so the first one not below "ad " settles the question; the trailing space
    // keeps a name such as "add" out of the family "ad".
    const std::string prefix = word + " ";
    auto it = commands_.lower_bound(prefix);
    return it != commands_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

std::string CommandRegistry::Parse(const std::string& text, int number, ScriptLine& out) const {
    const std::vector<std::string> words = Words(text);
    if (words.empty()) return "empty command";
    size_t nameWords = 0;
    const CommandSpec* command = nullptr;
    if (words.size() >= 2) {
        // The longer name is tried first: "wait until ..." must not end up as "wait" with the
        // argument "until", while "wait 5" finds no pair and falls back to its first word.
        command = Find(words[0] + " " + words[1]);
        if (command) nameWords = 2;
    }
    if (!command) {
        command = Find(words[0]);
        nameWords = 1;
    }
    if (!command) {
        // A first word that starts two-word commands ("expect", "ad") names the pair.
        if (words.size() >= 2 && IsFamily(words[0]))
            return "unknown command '" + QuotedText(words[0] + " " + words[1]) + "'";
        return "unknown command '" + QuotedText(words[0]) + "'";
    }
    out.number = number;
    out.text = Trim(text);
    out.name = nameWords == 2 ? words[0] + " " + words[1] : words[0];
    out.args.assign(words.begin() + static_cast<long>(nameWords), words.end());
    // Cut from the original text rather than joined from the words, so runs of spaces inside a
    // text argument survive.
    out.rest = automation::AfterWords(text, nameWords);
    if (command->check) {
        const std::string error = command->check(out);
        if (!error.empty()) return error + " (usage: " + command->usage + ")";
    }
    return {};
}

std::vector<std::string> CommandRegistry::Usages() const {
    std::vector<std::string> out;
    for (const auto& [name, command] : commands_)
        out.push_back(command.usage.empty() ? name : command.usage);
    return out;
}

void CommandRegistry::AddDumpPart(const std::string& key,
                                  std::function<nlohmann::ordered_json()> part) {
    dumpParts_[key] = std::move(part);
}

void CommandRegistry::ObserveLines(LineObserver observer) {
    observers_.push_back(std::move(observer));
}

bool IsExpectation(const ScriptLine& line) {
    return line.name.starts_with("expect ") || line.name == "wait until";
}

bool ParseNumber(const std::string& text, double& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    // The whole text has to be a number: "5s" stops before the end and is refused, as are "inf"
    // and "nan", which from_chars itself accepts. `out` may already hold the 5 by then, so use it
    // only after a true result.
    return ec == std::errc() && p == e && std::isfinite(out);
}

bool ParseInt(const std::string& text, long long& out) {
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

namespace automation {

std::string ExactArgs(const ScriptLine& l, size_t n) {
    return l.args.size() == n ? "" : "expected " + std::to_string(n) + " argument(s)";
}

std::string NoArgs(const ScriptLine& l) {
    return ExactArgs(l, 0);
}

std::string NeedPath(const ScriptLine& l) {
    return l.args.empty() ? "missing PATH" : "";
}

std::string AfterWords(const std::string& line, size_t count) {
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        // Each round skips the blanks before a word, then the word. For "PATH  two words" and a
        // count of 1, "two words" is left after trimming; a line that ends with the last counted
        // word gives an empty text.
        pos = line.find_first_not_of(" \t", pos);
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos) return {};
    }
    return Trim(line.substr(pos));
}

std::string NumberText(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

std::string NotInteractable(const char* kind, const std::string& path) {
    return std::string(kind) + " '" + path + "' is not interactable";
}

std::string Covered(const char* kind, const std::string& path, const GameObject& screen) {
    return std::string(kind) + " '" + path + "' is covered by '" + screen.name() + "'";
}

GameObject* ObjectAt(Runtime& rt, const std::string& path, std::string& why) {
    GameObject* o = rt.FindObject(path);
    if (!o) why = "no object '" + path + "' in scene '" + rt.ActiveScene().name() + "'";
    return o;
}

}  // namespace automation

}  // namespace hr
