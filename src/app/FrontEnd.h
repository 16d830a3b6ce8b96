#pragma once
// The window a player plays in, as the command line sees it. The headless program has none;
// the desktop build hands one to RunCommandLine (src/desktop/), so nothing here includes a
// window system.
#include <string>

namespace hr {

class CommandRegistry;
class Runtime;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    /// The player's own run: the window opens at the size and full screen it was left in
    /// (the preference store's "window.*"), and keeps them when they change.
    bool rememberPlacement = false;
    /// Frames advance by the measured frame time (the player's run); false keeps 1/60 s
    /// frames, so a script means the same as it does headless.
    bool realTime = true;
    /// With 1/60 s frames, one frame in `drawEvery` is drawn and shown; the others are laid
    /// out, so the pointer meets the widgets where they stand, but not drawn (software OpenGL
    /// takes tens of milliseconds to draw a level). Screenshots draw whatever the frame.
    int drawEvery = 1;
};

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;
    /// Adds the window's automation commands and dump parts (before a script is checked).
    virtual void AddCommands(CommandRegistry& registry) = 0;
    /// Opens the window over `runtime` and hooks into its frame; false (with `error` set) when
    /// no display can be opened.
    virtual bool Open(Runtime& runtime, const WindowOptions& options, std::string& error) = 0;
    /// Closes the window and leaves the runtime's frame; the runtime goes on headless.
    virtual void Close() = 0;
};

}  // namespace hr
