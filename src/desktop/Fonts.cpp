/*
 * Draws text from one ImGui atlas that starts as DejaVu and grows as unknown characters turn up.
 * While a frame is drawn, Want gathers the code points a font has no glyph for; between frames
 * Grow asks fontconfig for a font for each, files the character under that font and has Build
 * remake the whole atlas. A rebuild replaces the ImFont objects, so pointers taken before a Grow
 * that returned true must be fetched again. Both fonts come from the same character sets, and
 * tried_ keeps a character from being looked up twice.
 */
#include "desktop/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <filesystem>

#include "platform/core/Log.h"

namespace hr::desktop {

namespace {

constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kPixels = 48;

// Latin with its extensions, Greek, Cyrillic, punctuation, arrows, shapes, stars, check marks.
constexpr std::pair<ImWchar, ImWchar> kShipped[] = {
    {0x0020, 0x024F}, {0x0370, 0x03FF}, {0x0400, 0x04FF}, {0x2010, 0x2044}, {0x20AC, 0x20AC},
    {0x2190, 0x2199}, {0x25A0, 0x25CF}, {0x2605, 0x2606}, {0x2713, 0x2717},
};

// The code points of `utf8`; a broken sequence counts as one U+FFFD.
std::u32string Decode(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The high bits of the lead byte give the length of the sequence; a continuation byte or
        // an invalid lead gives 0.
        const int n = b < 0x80         ? 1
                      : (b >> 5) == 6  ? 2
                      : (b >> 4) == 14 ? 3
                      : (b >> 3) == 30 ? 4
                                       : 0;
        // Only one byte is skipped, so decoding picks up again at the next possible lead byte.
        if (n == 0 || i + n > utf8.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask strips the length bits: for C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives
        // U+00E9.
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(c);
        i += static_cast<size_t>(n);
    }
    return out;
}

void MakeRanges(std::set<ImWchar>& characters, std::vector<ImWchar>& ranges) {
    ranges.clear();
    for (ImWchar c : characters) {
        // The set is sorted, so a run only ever grows at its end: 41 42 43 50 (hex) becomes the
        // pairs 41-43 and 50-50.
        if (!ranges.empty() && ranges.back() + 1 == c)
            ranges.back() = c;
        else
            ranges.insert(ranges.end(), {c, c});
    }
    ranges.push_back(0);
}

// The installed font fontconfig picks for `c` among the sans-serif ones, if any has it.
bool FindFont(char32_t c, std::string& file, int& index) {
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    // Fontconfig wants both substitutions done on a pattern before it is matched.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool found = false;
    FcCharSet* has = nullptr;
    FcChar8* path = nullptr;
    // FcFontMatch returns the closest font even when that lacks the character, so its character
    // set is checked.
    if (match && FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
        FcCharSetHasChar(has, c) && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // The path belongs to the match, so it is copied before the match is destroyed.
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        found = std::filesystem::exists(file);
    }
    if (match) FcPatternDestroy(match);
    FcCharSetDestroy(set);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

void Fonts::Load() {
    dejavu_ = std::filesystem::exists(kRegular) && std::filesystem::exists(kBold);
    if (!dejavu_)
        Log::Error(
            "Window: the DejaVu font is missing (fonts-dejavu-core); texts use the "
            "built-in font");
    base_.file = kRegular;
    for (const auto& [from, to] : kShipped)
        for (unsigned c = from; c <= to; ++c)
            base_.characters.insert(static_cast<ImWchar>(c));
    Build();
}

void Fonts::Build() {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    // Clearing frees the old fonts, so both pointers are dropped before anything can fail to
    // replace them.
    atlas.Clear();
    regular_ = bold_ = nullptr;
    if (!dejavu_) {
        regular_ = atlas.AddFontDefault();
        atlas.Build();
        return;
    }
    // ImGui keeps pointers to these arrays until the atlas is built, so they live in members and
    // are finished before any font is added.
    MakeRanges(base_.characters, base_.ranges);
    for (auto& [key, face] : fallbacks_)
        MakeRanges(face.characters, face.ranges);
    // Each font is DejaVu with the other fonts' characters merged in.
    auto add = [&](const char* file) {
        ImFontConfig config;
        config.OversampleH = 1;
        config.OversampleV = 1;
        ImFont* font = atlas.AddFontFromFileTTF(file, kPixels, &config, base_.ranges.data());
        for (const auto& [key, face] : fallbacks_) {
            ImFontConfig merged = config;
            // Merging goes into the font added last, so the DejaVu face has to come first.
            merged.MergeMode = true;
            merged.FontNo = face.index;
            atlas.AddFontFromFileTTF(face.file.c_str(), kPixels, &merged, face.ranges.data());
        }
        return font;
    };
    regular_ = add(kRegular);
    bold_ = add(kBold);
    atlas.Build();
}

void Fonts::Want(const std::string& utf8, const ImFont* font) {
    if (!font || !dejavu_) return;
    // Control characters need no glyph, and ImWchar is taken as 16 bits, so code points above
    // 0xFFFF are left out.
    for (char32_t c : Decode(utf8))
        if (c >= 0x20 && c <= 0xFFFF && !tried_.count(c) &&
            !font->FindGlyphNoFallback(static_cast<ImWchar>(c)))
            wanted_.insert(c);
}

bool Fonts::Grow() {
    if (wanted_.empty()) return false;
    bool added = false;
    for (char32_t c : wanted_) {
        // Marked before the lookup, so a failure is logged once and not searched for again.
        tried_.insert(c);
        std::string file;
        int index = 0;
        if (!FindFont(c, file, index)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            Log::Info(std::string("Window: no installed font draws ") + code);
            continue;
        }
        // DejaVu itself has it: widening the base set is enough, without merging the same file a
        // second time.
        if (file == kRegular) {
            base_.characters.insert(static_cast<ImWchar>(c));
        } else {
            Face& face = fallbacks_[{file, index}];
            face.file = file;
            face.index = index;
            face.characters.insert(static_cast<ImWchar>(c));
        }
        added = true;
    }
    wanted_.clear();
    // One rebuild serves the whole batch.
    if (added) Build();
    return added;
}

std::u32string Fonts::Lacking(const std::string& utf8) const {
    std::u32string out;
    for (char32_t c : Decode(utf8))
        if (c >= 0x20 &&
            (c > 0xFFFF || !regular_ || !regular_->FindGlyphNoFallback(static_cast<ImWchar>(c))))
            out.push_back(c);
    return out;
}

}  // namespace hr::desktop
