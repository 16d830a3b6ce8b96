/*
 * Reads one JSON document per runtime and applies the parts that concern a canvas when that canvas
 * wakes. Each widget path is split at its slashes, matched level by level against the children,
 * and the entry is then applied to every object found. Missing components such as rectangles and
 * grids are added on the way, but images and texts must already exist. Bad values are logged with
 * the canvas and path, and the rest of the entry still goes ahead where it can.
 */
#include "scenes/CanvasLayout.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Widgets.h"

namespace {

// The document, read once a runtime.
struct LayoutDocument {
    explicit LayoutDocument(hr::Runtime& runtime) {
        const std::string path = runtime.settings().Get<std::string>(
            "assets.layoutFile", hr::Assets::Dir() + "/layout.json");
        std::string error;
        // On failure the root stays an empty object, so the lookups in Awake find nothing and no
        // canvas is changed.
        if (std::optional<nlohmann::json> doc = hr::Settings::ReadJsonFile(path, error))
            root = std::move(*doc);
        else
            hr::Log::Error("Layout file " + path + " cannot be used (" + error +
                           "): widgets fill their canvas");
    }
    nlohmann::json root = nlohmann::json::object();
};

// The output is written only after both elements prove to be numbers, so a bad value leaves the
// caller's field as it was.
bool ReadVec2(const nlohmann::json& v, hr::Vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

// Borrows the rich text parser so that colours are written the same way in both places. The one
// letter between the tags must come back as a single run of exactly "x"; anything else means that
// the tag was not understood, and the output stays untouched.
bool ReadColour(const nlohmann::json& v, hr::Color& out) {
    if (!v.is_string()) return false;
    const std::vector<hr::TextRun> runs =
        hr::ParseRichText("<color=" + v.get<std::string>() + ">x</color>", hr::Color::Clear());
    if (runs.size() != 1 || runs[0].text != "x") return false;
    out = runs[0].color;
    return true;
}

void Collect(hr::GameObject& from, const std::vector<std::string>& parts, size_t at,
             std::vector<hr::GameObject*>& out) {
    if (at == parts.size()) {
        out.push_back(&from);
        return;
    }
    for (const auto& child : from.children())
        if (parts[at] == "*" || child->name() == parts[at]) {
            Collect(*child, parts, at + 1, out);
            // A plain name stops at the first child that bears it, even if the rest of the path
            // fails below that child. Only '*' goes on to the siblings.
            if (parts[at] != "*") return;
        }
}

void ApplyEntry(hr::GameObject& o, const nlohmann::json& e, const std::string& where) {
    auto bad = [&](const char* key) {
        hr::Log::Error("Layout: " + where + " has a bad \"" + key + "\"");
    };
    // Adds the rectangle on first need, so an entry with only colours or text settings does not
    // give the object one.
    auto rect = [&]() -> hr::RectTransform& {
        hr::RectTransform* rt = o.GetComponent<hr::RectTransform>();
        return rt ? *rt : o.AddComponent<hr::RectTransform>();
    };
    hr::Vec2 v;
    if (e.contains("stretch")) {
        if (e["stretch"].is_number())
            rect().Stretch(e["stretch"].get<float>());
        else
            bad("stretch");
    }
    // The shorthand sets both anchors and the pivot, and must come before the single fields so
    // that they can override it: "anchor" [0.5, 1] with "pivot" [0, 1] ends with the pivot at [0,
    // 1].
    if (e.contains("anchor")) {
        if (ReadVec2(e["anchor"], v)) {
            hr::RectTransform& rt = rect();
            rt.anchorMin = rt.anchorMax = rt.pivot = v;
        } else {
            bad("anchor");
        }
    }
    const std::pair<const char*, hr::Vec2 hr::RectTransform::*> fields[] = {
        {"anchorMin", &hr::RectTransform::anchorMin}, {"anchorMax", &hr::RectTransform::anchorMax},
        {"pivot", &hr::RectTransform::pivot},         {"pos", &hr::RectTransform::anchoredPosition},
        {"size", &hr::RectTransform::sizeDelta},
    };
    for (const auto& [key, field] : fields)
        if (e.contains(key)) {
            if (ReadVec2(e[key], v))
                rect().*field = v;
            else
                bad(key);
        }
    if (e.contains("grid")) {
        const nlohmann::json& g = e["grid"];
        hr::GridLayout* grid = o.GetComponent<hr::GridLayout>();
        if (!grid) grid = &o.AddComponent<hr::GridLayout>();
        // A bad pair keeps the grid's present value, and the other grid keys are still read.
        if (g.contains("cell") && !ReadVec2(g["cell"], grid->cellSize)) bad("grid");
        if (g.contains("spacing") && !ReadVec2(g["spacing"], grid->spacing)) bad("grid");
        if (g.contains("padding") && !ReadVec2(g["padding"], grid->padding)) bad("grid");
        if (g.contains("columns")) grid->columns = g.value("columns", 0);
    }
    hr::Color c;
    if (e.contains("color")) {
        hr::Image* image = o.GetComponent<hr::Image>();
        if (ReadColour(e["color"], c) && image)
            image->color = c;
        else
            bad("color");
    }
    hr::Text* text = o.GetComponent<hr::Text>();
    const bool textKeys =
        e.contains("font") || e.contains("bold") || e.contains("align") || e.contains("textColor");
    // By now the rectangle, grid and image colour have been applied; only the text settings are
    // dropped.
    if (textKeys && !text) {
        hr::Log::Error("Layout: " + where + " has text settings but no text");
        return;
    }
    if (!text) return;
    if (e.contains("font") && e["font"].is_number()) text->fontSize = e["font"].get<float>();
    if (e.contains("bold")) text->bold = e.value("bold", false);
    if (e.contains("align")) {
        const std::string a = e.value("align", "");
        if (a == "left")
            text->alignment = hr::TextAlignment::Left;
        else if (a == "right")
            text->alignment = hr::TextAlignment::Right;
        else if (a == "center")
            text->alignment = hr::TextAlignment::Center;
        else
            bad("align");
    }
    if (e.contains("textColor")) {
        if (ReadColour(e["textColor"], c))
            text->color = c;
        else
            bad("textColor");
    }
}

}  // namespace

int CanvasLayout::Apply(hr::GameObject& canvas, const nlohmann::json& doc, bool reportMissing) {
    if (!doc.is_object()) return 0;
    if (hr::Canvas* c = canvas.GetComponent<hr::Canvas>(); c && doc.contains("sortingOrder"))
        c->sortingOrder = doc.value("sortingOrder", 0);
    int missing = 0;
    const auto widgets = doc.find("widgets");
    if (widgets == doc.end() || !widgets->is_object()) return 0;
    for (const auto& [path, entry] : widgets->items()) {
        std::vector<std::string> parts;
        for (size_t start = 0;;) {
            const size_t slash = path.find('/', start);
            // At the last part the slash is npos, and the huge count makes substr take all that is
            // left. "PlayBtn/Text" gives "PlayBtn" and then "Text".
            parts.push_back(path.substr(start, slash - start));
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        std::vector<hr::GameObject*> found;
        Collect(canvas, parts, 0, found);
        // A path with '*' may match nothing without being counted, since it speaks of however many
        // children there are.
        if (found.empty() && path.find('*') == std::string::npos) {
            if (reportMissing)
                hr::Log::Error("Layout: " + canvas.name() + " has no object " + path);
            ++missing;
        }
        for (hr::GameObject* o : found)
            ApplyEntry(*o, entry, canvas.name() + "/" + path);
    }
    return missing;
}

void CanvasLayout::Awake() {
    const nlohmann::json& root = runtime().Service<LayoutDocument>().root;
    // The shared entries go first so that the canvas's own can override them. Their misses are not
    // reported, because a canvas need not have the shared objects.
    if (const auto shared = root.find("*"); shared != root.end())
        Apply(gameObject(), *shared, false);
    if (const auto it = root.find(gameObject().name()); it != root.end()) Apply(gameObject(), *it);
}
