#pragma once
// Small helpers for scene builders that make UI hierarchies: canvases, panels, texts, images
// and buttons, each a named object. Pictures are looked up in the content catalogue.
#include <functional>
#include <string>

#include "platform/core/Scene.h"
#include "platform/ui/Widgets.h"

namespace ui {

/// A root object with a canvas, a canvas scaler, the canvas adjuster (landscape, pad 0,
/// phone 1) and its layout from the layout document (scenes/CanvasLayout.h).
hr::GameObject& Canvas(hr::Scene& scene, const std::string& name);
/// A child with an image showing `sprite` (none when empty).
hr::GameObject& Panel(hr::GameObject& parent, const std::string& name,
                      const std::string& sprite = "");
/// Marks `screen` as covering what is drawn below it: while it is shown, only its own
/// widgets and those drawn over it take presses (platform/ui/InputRouting.h).
hr::GameObject& Modal(hr::GameObject& screen);
/// A child with the catalogue text `key` (platform/locale/Catalogue.h); none when `key` is empty.
hr::Text& Label(hr::GameObject& parent, const std::string& name, const std::string& key,
                hr::TextArgs args = {});
/// A child with a text that is no catalogue entry: a number or a clock the game writes.
hr::Text& PlainLabel(hr::GameObject& parent, const std::string& name, const std::string& text);
/// A child with an image.
hr::Image& Picture(hr::GameObject& parent, const std::string& name, const std::string& sprite,
                   float fillAmount = 1);
/// A child with a button whose label is its child "Text", the catalogue text `labelKey`;
/// `onClick` (if given) is its first listener.
hr::Button& Button(hr::GameObject& parent, const std::string& name, const std::string& labelKey,
                   std::function<void()> onClick = {});
hr::Button& Button(hr::GameObject& parent, const std::string& name, const std::string& labelKey,
                   hr::TextArgs args, std::function<void()> onClick);
/// A button that earns `amount` coins, labelled "+100".
hr::Button& CoinGainButton(hr::GameObject& parent, const std::string& name, int amount,
                           std::function<void()> onClick);
/// A button that shows `panel` when pressed.
hr::Button& Opener(hr::GameObject& parent, const std::string& name, const std::string& labelKey,
                   hr::GameObject& panel);
/// A button that hides `panel` when pressed.
hr::Button& Closer(hr::GameObject& parent, const std::string& name, const std::string& labelKey,
                   hr::GameObject& panel);

/// The parts of a loading screen: the panel "LoadingScreen" (inactive) with the bar
/// "LoadingBar"/"LoadingBarFg" (empty) and the percentage text "LoadingText".
struct LoadingScreenParts {
    hr::GameObject* loadingScreen = nullptr;
    hr::Image* loadingBarFg = nullptr;
    hr::Text* loadingPercentageText = nullptr;
};
LoadingScreenParts LoadingScreen(hr::GameObject& canvas);
/// The same, handed to the screen's loading screen `screen` (a menu or the gameplay loading
/// screen: its loadingScreen, loadingBarFg and loadingPercentageText).
template <class LoadingScreenFields>
LoadingScreenParts LoadingScreen(hr::GameObject& canvas, LoadingScreenFields& screen) {
    const LoadingScreenParts parts = LoadingScreen(canvas);
    screen.loadingScreen = parts.loadingScreen;
    screen.loadingBarFg = parts.loadingBarFg;
    screen.loadingPercentageText = parts.loadingPercentageText;
    return parts;
}

}  // namespace ui
