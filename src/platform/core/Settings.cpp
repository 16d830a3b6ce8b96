#include "platform/core/Settings.h"

#include <fstream>
#include <sstream>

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

std::optional<nlohmann::json> Settings::ReadJsonFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Settings file " + path + " cannot be read");
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        return nlohmann::json::parse(text.str());
    } catch (const std::exception& e) {
        Log::Error("Settings file " + path + " is not valid JSON: " + e.what());
        return std::nullopt;
    }
}

Settings Settings::Load(const std::string& defaultsPath, const std::string& overlayPath) {
    nlohmann::json root = nlohmann::json::object();
    if (auto defaults = ReadJsonFile(defaultsPath)) {
        if (defaults->is_object())
            root = std::move(*defaults);
        else
            Log::Error("Settings file " + defaultsPath + " does not hold a JSON object");
    }
    if (!overlayPath.empty()) {
        if (auto overlay = ReadJsonFile(overlayPath)) {
            if (overlay->is_object())
                Merge(root, *overlay);
            else
                Log::Error("Settings file " + overlayPath + " does not hold a JSON object");
        }
    }
    return Settings(std::move(root));
}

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
