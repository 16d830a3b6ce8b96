#pragma once
// Named assets: sprites and audio clips listed in the content catalogue. Every JSON file in
// the content folder (assets/content/, or the setting "assets.contentDir") may list some:
//
//   { "sprites": ["MenuBackground1", "IconInfo"], "clips": { "Song1": 142.5 } }
//
// (a clip's value is its length in seconds). A name that is not listed logs an error line and
// gives an empty asset, so the widget that asked stays empty.
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/ui/Sprite.h"

namespace hr {

class Runtime;

class Assets {
  public:
    /// Reads the catalogue from the content folder.
    explicit Assets(Runtime& runtime);
    /// An empty catalogue (for tests that add their own lists).
    Assets() = default;

    /// The folder of the shipped assets: $HAULROUTE_ASSETS when set; else share/haulroute
    /// beside the program's own folder (../share/haulroute, as installed) when it is there;
    /// else, for a program that runs from the build tree it was built in, the source tree's
    /// assets/. A program copied elsewhere gets its ../share/haulroute, there or not.
    static std::string Dir();
    /// Why the shipped assets cannot be used ("" when the folder can be read and holds a
    /// settings.json, readable or not: the settings reader reports one it cannot read, and the
    /// game runs on its defaults): checked before anything else starts.
    static std::string DirError();
    /// The content folder of the current runtime.
    static std::string ContentDir();
    /// The catalogue of the current runtime.
    static Assets& Get();

    /// The sprite `name`; an empty one (after an error line) when it is not listed. An empty
    /// name asks for no picture and logs nothing.
    static Sprite GetSprite(const std::string& name);
    /// The clip `name`; null (after an error line) when it is not listed. An empty name asks
    /// for no clip and logs nothing.
    static std::shared_ptr<const AudioClip> GetClip(const std::string& name);
    /// Reads the content file `fileName` of the current runtime; nothing after an error line
    /// when it is missing or not JSON.
    static std::optional<nlohmann::json> ReadContent(const std::string& fileName);

    /// Adds the lists of one content document; bad entries are logged (naming `source`) and
    /// left out. Returns false when the document is not JSON or not an object.
    bool AddCatalogue(const std::string& text, const std::string& source);
    bool HasSprite(const std::string& name) const { return sprites_.contains(name); }
    bool HasClip(const std::string& name) const { return clips_.contains(name); }
    int SpriteCount() const { return static_cast<int>(sprites_.size()); }
    int ClipCount() const { return static_cast<int>(clips_.size()); }

  private:
    std::string contentDir_;
    std::set<std::string> sprites_;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips_;
};

}  // namespace hr
