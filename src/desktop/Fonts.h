#pragma once
// The window's fonts: DejaVu Sans and Sans Bold rasterised once at 48 pixels for the scripts
// the game ships (Latin, Greek, Cyrillic, arrows, shapes, stars, check marks). A character they
// lack, met while drawing (a consent title or a toast from the server in any script), is looked
// up among the installed fonts (fontconfig) and added to the atlas before the next frame, so it
// is drawn rather than shown as "?". What no installed font has is logged once.
#include <imgui.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace hr::desktop {

class Fonts {
  public:
    /// Builds the atlas in the current ImGui context; the built-in font (after an error line)
    /// when DejaVu is missing.
    void Load();
    ImFont* Regular() const { return regular_; }
    ImFont* Bold() const { return bold_ ? bold_ : regular_; }

    /// Notes the characters of `utf8` that `font` cannot draw yet (called while drawing).
    void Want(const std::string& utf8, const ImFont* font);
    /// Between frames: adds what was wanted to the atlas from the installed fonts; true when
    /// the atlas was built again (the renderer's font texture must be made again).
    bool Grow();
    /// The characters of `utf8` the atlas cannot draw (none once Grow has found them a font).
    std::u32string Lacking(const std::string& utf8) const;

  private:
    void Build();

    struct Face {
        std::string file;
        int index = 0;  // within a font collection
        std::set<ImWchar> characters;
        std::vector<ImWchar> ranges;  // what the atlas reads: pairs, 0-terminated
    };
    bool dejavu_ = false;
    Face base_;  // DejaVu Sans (and its bold)
    std::map<std::pair<std::string, int>, Face> fallbacks_;
    std::set<char32_t> wanted_, tried_;
    ImFont* regular_ = nullptr;
    ImFont* bold_ = nullptr;
};

}  // namespace hr::desktop
