/*
 * Locates the assets folder and loads the JSON files of the content folder into a catalogue of
 * sprite names and clips. Dir and DirError need no Runtime, so they can run before one exists; the
 * static lookups go through Get and need a current Runtime. Unreadable files and bad entries are
 * logged and skipped, so the rest of the catalogue still loads.
 */
#include "platform/assets/Assets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/FileStore.h"

namespace hr {

namespace {
std::string Why(const FileRead& read) {
    return read.status == FileRead::Status::Missing ? "it is missing" : read.error;
}
}  // namespace

namespace {

// Where the program found its assets without HAULROUTE_ASSETS (looked up once a process).
std::string InstalledOrBuildTreeDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return HR_ASSETS_DIR;
    // A program at /opt/game/bin/app gives /opt/game/share/haulroute; the ".." is folded in the
    // text alone, without asking the disk.
    const fs::path installed = (program.parent_path() / "../share/haulroute").lexically_normal();
    if (fs::is_directory(installed, ec)) return installed.string();
    // Links are resolved here because /proc/self/exe gives a resolved path too, and the two are
    // compared piece by piece.
    const fs::path build = fs::weakly_canonical(HR_BUILD_DIR, ec);
    if (!ec && !build.empty()) {
        // Compares whole path components, so a program in /src/build2 does not count as inside
        // /src/build.
        const auto [end, at] =
            std::mismatch(build.begin(), build.end(), program.begin(), program.end());
        if (end == build.end()) return HR_ASSETS_DIR;
    }
    // Returned even when the folder is absent, so that DirError can name the place that was
    // expected.
    return installed.string();
}

}  // namespace

std::string Assets::Dir() {
    // The variable is read on every call and counts as unset when empty; only the search below is
    // cached.
    if (const char* dir = std::getenv("HAULROUTE_ASSETS"); dir && *dir) return dir;
    static const std::string found = InstalledOrBuildTreeDir();
    return found;
}

std::string Assets::DirError() {
    const std::string dir = Dir();
    const std::string cannot = "the assets folder " + dir + " cannot be read: ";
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(dir, ec);
    // Tested before ec, since a missing path can set ec as well and would then get the system's
    // wording.
    if (status.type() == std::filesystem::file_type::not_found) return cannot + "it is missing";
    if (ec) return cannot + ec.message();
    if (status.type() != std::filesystem::file_type::directory)
        return cannot + "it is not a folder";
    // Opening the folder proves that it can be listed, which its status alone does not tell.
    if (std::filesystem::directory_iterator(dir, ec); ec) return cannot + ec.message();
    // A folder without settings.json is not the game's; a settings.json that is there but
    // cannot be read is the settings reader's to report, and the game runs on its defaults.
    if (!std::filesystem::exists(std::filesystem::symlink_status(dir + "/settings.json", ec)))
        return cannot + "settings.json is missing";
    return "";
}

Assets::Assets(Runtime& runtime) {
    contentDir_ = runtime.settings().Get<std::string>("assets.contentDir", Dir() + "/content");
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // If the folder cannot be opened, the iterator equals the end, the loop body never runs and ec
    // holds the reason.
    for (const auto& entry : std::filesystem::directory_iterator(contentDir_, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    if (ec) {
        Log::Error("Content folder " + contentDir_ + " cannot be read: " + ec.message());
        return;
    }
    // Order matters because a later file replaces a clip of the same name: with Song1 at 100 in
    // a.json and 142.5 in b.json, 142.5 stays.
    std::sort(files.begin(), files.end());  // the same order on every machine
    for (const auto& f : files) {
        const FileRead read = FileStore::ReadText(f.string());
        if (read.status != FileRead::Status::Ok) {
            Log::Error("Content file " + f.string() + " cannot be read: " + Why(read));
            continue;
        }
        AddCatalogue(read.text, f.string());
    }
}

// Merges into what is already listed. The two lists are checked apart, so a bad "sprites" does not
// stop "clips", and the result is true even when entries were refused.
bool Assets::AddCatalogue(const std::string& text, const std::string& source) {
    nlohmann::json doc;
    try {
        doc = ParseJson(text);
    } catch (const std::exception& e) {
        Log::Error("Content file " + source + " is not valid JSON: " + e.what());
        return false;
    }
    if (!doc.is_object()) {
        Log::Error("Content file " + source + " does not hold a JSON object");
        return false;
    }
    if (auto it = doc.find("sprites"); it != doc.end()) {
        if (!it->is_array()) {
            Log::Error("Content file " + source + ": \"sprites\" is not a list of names");
        } else {
            for (const auto& s : *it) {
                if (s.is_string() && !s.get<std::string>().empty())
                    sprites_.insert(s.get<std::string>());
                else
                    Log::Error("Content file " + source + ": a sprite entry is not a name");
            }
        }
    }
    if (auto it = doc.find("clips"); it != doc.end()) {
        if (!it->is_object()) {
            Log::Error("Content file " + source + ": \"clips\" is not a table of lengths");
        } else {
            for (auto c = it->begin(); c != it->end(); ++c) {
                // is_number comes before get, which throws on other types; isfinite is needed
                // because NaN would pass the <= 0 test.
                if (c.key().empty() || !c->is_number() || !std::isfinite(c->get<double>()) ||
                    c->get<double>() <= 0) {
                    Log::Error("Content file " + source + ": clip '" + c.key() +
                               "' needs a length in seconds above 0");
                    continue;
                }
                // Replacing an entry swaps the pointer only, so whoever holds the earlier clip
                // keeps it alive and unchanged.
                clips_[c.key()] =
                    std::make_shared<const AudioClip>(AudioClip{c.key(), c->get<double>()});
            }
        }
    }
    return true;
}

std::string Assets::ContentDir() {
    return Get().contentDir_;
}

Assets& Assets::Get() {
    return Runtime::Get().Service<Assets>();
}

Sprite Assets::GetSprite(const std::string& name) {
    if (name.empty()) return {};
    if (Get().HasSprite(name)) return Sprite{name};
    Log::Error("Sprite '" + name + "' is not in the content catalogue");
    return {};
}

std::shared_ptr<const AudioClip> Assets::GetClip(const std::string& name) {
    if (name.empty()) return nullptr;
    const auto& clips = Get().clips_;
    if (auto it = clips.find(name); it != clips.end()) return it->second;
    Log::Error("Audio clip '" + name + "' is not in the content catalogue");
    return nullptr;
}

// Checks only that the text parses; unlike AddCatalogue it accepts any JSON value, so the caller
// must check the shape.
std::optional<nlohmann::json> Assets::ReadContent(const std::string& fileName) {
    const std::string path = ContentDir() + "/" + fileName;
    const FileRead read = FileStore::ReadText(path);
    if (read.status != FileRead::Status::Ok) {
        Log::Error("Content file " + path + " cannot be read: " + Why(read));
        return std::nullopt;
    }
    try {
        return ParseJson(read.text);
    } catch (const std::exception& e) {
        Log::Error("Content file " + path + " is not valid JSON: " + e.what());
        return std::nullopt;
    }
}

}  // namespace hr
