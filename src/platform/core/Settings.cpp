/*
 * Builds one JSON tree from a defaults file and an optional overlay, then answers lookups in it.
 * Load reads each file through ReadJsonFile and folds the overlay in with Merge; a file that fails
 * is logged and skipped, so Load still yields an object when both fail. Section and At hand out
 * references into the tree, or to shared constants when nothing matches.
 */
#include "platform/core/Settings.h"

#include "platform/core/FileText.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace hr {

namespace {
const nlohmann::json& NullJson() {
    static const nlohmann::json null;
    return null;
}
const nlohmann::json& EmptyObject() {
    static const nlohmann::json empty = nlohmann::json::object();
    return empty;
}
}  // namespace

std::optional<nlohmann::json> Settings::ReadJsonFile(const std::string& path, std::string& error) {
    const FileRead read = ReadFileText(path);
    if (read.status != FileRead::Status::Ok) {
        error = "Settings file " + path + " cannot be read" +
                (read.error.empty() ? "" : " (" + read.error + ")");
        return std::nullopt;
    }
    std::optional<nlohmann::json> doc;
    try {
        doc = ParseJson(read.text);
    } catch (const std::exception& e) {
        error = "Settings file " + path + " is not valid JSON: " + e.what();
        return std::nullopt;
    }
    // An array or a bare number parses too, but as an overlay it would make Merge replace the
    // whole tree.
    if (!doc->is_object()) {
        error = "Settings file " + path + " does not hold a JSON object";
        return std::nullopt;
    }
    return doc;
}

Settings Settings::Load(const std::string& defaultsPath, const std::string& overlayPath) {
    nlohmann::json root = nlohmann::json::object();
    std::string error;
    if (auto defaults = ReadJsonFile(defaultsPath, error))
        root = std::move(*defaults);
    else
        Log::Error(error + ": the game runs on its built-in defaults");
    if (!overlayPath.empty()) {
        if (auto overlay = ReadJsonFile(overlayPath, error))
            Merge(root, *overlay);
        else
            Log::Error(error);
    }
    return Settings(std::move(root));
}

void Settings::ReportWrongType(std::string_view dottedPath, const nlohmann::json& value,
                               const char* expected) const {
    if (!reported_.emplace(dottedPath).second) return;
    Log::Error("Setting " + std::string(dottedPath) + " holds " +
               (value.is_number() ? "the number " + value.dump() : std::string(value.type_name())) +
               ", not " + expected + "; the default is used");
}

// Recurses only where both sides hold an object: {"a":{"x":1,"y":2}} under {"a":{"y":3}} becomes
// {"a":{"x":1,"y":3}}. An overlay null replaces the value as well, after which Get returns its
// fallback without a report.
void Settings::Merge(nlohmann::json& base, const nlohmann::json& overlay) {
    if (!base.is_object() || !overlay.is_object()) {
        base = overlay;
        return;
    }
    for (auto it = overlay.begin(); it != overlay.end(); ++it) {
        auto found = base.find(it.key());
        if (found != base.end() && found->is_object() && it->is_object())
            Merge(*found, *it);
        else
            base[it.key()] = *it;
    }
}

const nlohmann::json& Settings::Section(std::string_view name) const {
    auto it = root_.find(std::string(name));
    if (it == root_.end() || !it->is_object()) return EmptyObject();
    return *it;
}

// Goes down one key per pass: "sandbox.adSeconds" looks up "sandbox", then "adSeconds", and the
// missing dot empties the path and ends the loop. An empty path returns the root; arrays are not
// entered, so a path through one gives null.
const nlohmann::json& Settings::At(std::string_view dottedPath) const {
    const nlohmann::json* node = &root_;
    while (!dottedPath.empty()) {
        const size_t dot = dottedPath.find('.');
        const std::string key(dottedPath.substr(0, dot));
        if (!node->is_object()) return NullJson();
        auto it = node->find(key);
        if (it == node->end()) return NullJson();
        node = &*it;
        dottedPath =
            dot == std::string_view::npos ? std::string_view{} : dottedPath.substr(dot + 1);
    }
    return *node;
}

}  // namespace hr
