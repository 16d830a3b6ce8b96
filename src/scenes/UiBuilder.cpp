/*
 * Makes the named UI objects that scene builders put together. Each basic helper creates an
 * object, adds its components and returns a reference, so the caller can go on wiring it. The
 * larger helpers are built from the basic ones: the coin, opener and closer buttons all end in the
 * Button overload that takes text arguments, and the loading screen combines Panel, Modal, Picture
 * and Label.
 */
#include "scenes/UiBuilder.h"

#include "platform/assets/Assets.h"
#include "platform/core/Runtime.h"
#include "platform/locale/Catalogue.h"
#include "platform/ui/InputRouting.h"
#include "scenes/CanvasLayout.h"
#include "shell/UICanvasAdjuster.h"

namespace ui {

hr::GameObject& Canvas(hr::Scene& scene, const std::string& name) {
    hr::GameObject& root = scene.CreateObject(name);
    root.AddComponent<hr::Canvas>();
    root.AddComponent<hr::CanvasScaler>();
    auto& adjuster = root.AddComponent<UICanvasAdjuster>();
    adjuster.gameOrientation = GameOrientation::Landscape;
    root.AddComponent<CanvasLayout>();
    return root;
}

hr::GameObject& Panel(hr::GameObject& parent, const std::string& name, const std::string& sprite) {
    hr::GameObject& o = parent.CreateChild(name);
    o.AddComponent<hr::Image>().sprite = hr::Assets::GetSprite(sprite);
    return o;
}

hr::GameObject& Modal(hr::GameObject& screen) {
    // The check makes a repeated call harmless: a screen gets one ModalScreen at most from here.
    // Returning the argument lets callers wrap a Panel call directly.
    if (!screen.GetComponent<hr::ModalScreen>()) screen.AddComponent<hr::ModalScreen>();
    return screen;
}

hr::Text& Label(hr::GameObject& parent, const std::string& name, const std::string& key,
                hr::TextArgs args) {
    auto& t = parent.CreateChild(name).AddComponent<hr::Text>();
    // With an empty key the arguments are ignored and the text stays unbound, which suits labels
    // filled in later.
    if (!key.empty()) hr::SetText(t, key, std::move(args));
    return t;
}

hr::Text& PlainLabel(hr::GameObject& parent, const std::string& name, const std::string& text) {
    auto& t = parent.CreateChild(name).AddComponent<hr::Text>();
    t.text = text;
    return t;
}

hr::Image& Picture(hr::GameObject& parent, const std::string& name, const std::string& sprite,
                   float fillAmount) {
    auto& i = parent.CreateChild(name).AddComponent<hr::Image>();
    i.sprite = hr::Assets::GetSprite(sprite);
    // 1 shows the whole picture; progress and stat bars pass 0 to start empty.
    i.fillAmount = fillAmount;
    return i;
}

hr::Button& Button(hr::GameObject& parent, const std::string& name, const std::string& labelKey,
                   std::function<void()> onClick) {
    // Five arguments select the overload below, so this does not call itself.
    return Button(parent, name, labelKey, {}, std::move(onClick));
}

hr::Button& Button(hr::GameObject& parent, const std::string& name, const std::string& labelKey,
                   hr::TextArgs args, std::function<void()> onClick) {
    hr::GameObject& o = parent.CreateChild(name);
    o.AddComponent<hr::Image>();
    auto& b = o.AddComponent<hr::Button>();
    Label(o, "Text", labelKey, std::move(args));
    // An empty std::function throws when called, so it is never added as a listener.
    if (onClick) b.onClick.AddListener(std::move(onClick));
    return b;
}

hr::Button& CoinGainButton(hr::GameObject& parent, const std::string& name, int amount,
                           std::function<void()> onClick) {
    return Button(parent, name, "coins.gain", {{"amount", amount}}, std::move(onClick));
}

hr::Button& Opener(hr::GameObject& parent, const std::string& name, const std::string& labelKey,
                   hr::GameObject& panel) {
    // The callback outlives the reference parameter, so it keeps a handle and tests it on each
    // press.
    hr::Handle<hr::GameObject> target(&panel);
    return Button(parent, name, labelKey, [target] {
        if (target) target->SetActive(true);
    });
}

hr::Button& Closer(hr::GameObject& parent, const std::string& name, const std::string& labelKey,
                   hr::GameObject& panel) {
    hr::Handle<hr::GameObject> target(&panel);
    return Button(parent, name, labelKey, [target] {
        // Switches the panel off at once, without playing back an appear animation.
        if (target) target->SetActive(false);
    });
}

LoadingScreenParts LoadingScreen(hr::GameObject& canvas) {
    LoadingScreenParts parts;
    hr::GameObject& panel = Modal(Panel(canvas, "LoadingScreen", "LoadingBackground"));
    hr::GameObject& bar = Panel(panel, "LoadingBar", "LoadingBarBack");
    parts.loadingScreen = &panel;
    parts.loadingBarFg = &Picture(bar, "LoadingBarFg", "LoadingBarFill", 0);
    // The text starts at 0 percent to match the empty bar above.
    parts.loadingPercentageText = &Label(panel, "LoadingText", "loading.percent", {{"percent", 0}});
    panel.SetActive(false);
    return parts;
}

}  // namespace ui
