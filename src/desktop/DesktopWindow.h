#pragma once
// The desktop window: SDL2 for the window, input, game controllers and sound, OpenGL 3.3
// core through libepoxy, Dear ImGui's SDL2 and OpenGL 3 back ends for drawing. It hooks into
// the runtime's frame: input first (events, pointer, keys, the back key), drawing last. This
// library is the only code that includes SDL, GL or ImGui headers.
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FrontEnd.h"
#include "desktop/SoundMixer.h"
#include "platform/ui/RectTransform.h"

namespace hr {
class GameObject;
}

namespace hr::desktop {

class DesktopWindow : public FrontEnd {
  public:
    DesktopWindow();
    ~DesktopWindow() override;

    void AddCommands(CommandRegistry& registry) override;
    bool Open(Runtime& runtime, const WindowOptions& options, std::string& error) override;
    void Close() override;

    bool IsOpen() const;
    /// The window covers its screen (F11 or Alt+Enter switch).
    bool Fullscreen() const;
    /// Draws the current state again and writes it to `path` as a PNG; false with `error`.
    bool Screenshot(const std::string& path, std::string& error);
    /// The window's drawable size in pixels.
    int Width() const;
    int Height() const;
    /// Where `object` was drawn in the last frame (pixels from the top-left), if it was.
    std::optional<UiRect> DrawnRect(const GameObject& object) const;
    /// Where the sandbox banners and MRECs were drawn in the last frame (pixels).
    std::vector<UiRect> AdSlots() const;
    /// Resizes the window (as the player dragging its border would).
    void Resize(int width, int height);
    /// The control drawn with the hover look now, or null (UiRenderer::Hovered).
    const GameObject* Hovered() const;
    /// Feeds a pointer press and release at (x, y), as the mouse would.
    void Click(float x, float y);
    /// Feeds only the press, or only the release (a held pedal, a dragged wheel).
    void PointerDown(float x, float y);
    void PointerUp(float x, float y);
    /// Feeds mouse-wheel notches at (x, y): positive away from the player (scrolls back).
    void Wheel(float x, float y, int notches);
    /// Feeds a key going down or up, by SDL's key name ("Up", "W", "Space", "Escape").
    void Key(const std::string& name, bool down);
    /// Feeds the window losing (false) or regaining (true) the keyboard focus.
    void Focus(bool focused);

    /// The characters of `text` the window's fonts cannot draw (none once a frame has met
    /// them and an installed font has them).
    std::u32string FontLacks(const std::string& text) const;

    /// The sound the window plays.
    const SoundMixer& Sound() const;

    struct Impl;

  private:
    void Pointer(float x, float y, std::initializer_list<unsigned> events);
    std::unique_ptr<Impl> impl_;
};

}  // namespace hr::desktop
