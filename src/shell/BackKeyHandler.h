#pragma once
// The back key on a screen. A press first closes the topmost open panel or dialog (the
// toaster's dialog above everything, then the screen's panels, the one drawn last on top), and
// the rest of that press does nothing more. While the key is held and no panel or dialog is
// open, the screen's own back action runs (the main menu's exit question, the Back button of
// the garage and the level selection, the level's Pause). Nothing happens while the loading
// screen is up.
#include <functional>
#include <vector>

#include "platform/core/Component.h"

class BackKeyHandler : public hr::Component {
  public:
    struct Panel {
        hr::Handle<hr::GameObject> object;
        /// How the panel closes (what its close button does); none: it is deactivated.
        std::function<void()> close;
    };
    /// The panels and dialogs the key closes; all children of one canvas.
    std::vector<Panel> panels;
    /// The screen's back action, run while the key is held and nothing is open.
    std::function<void()> onBack;
    hr::Handle<hr::GameObject> loadingScreen;

    /// Closes the topmost open panel or dialog; false when none is open.
    bool CloseTopmost();
    /// Some panel or dialog is open.
    bool AnyOpen() const;

  protected:
    void Update() override;

  private:
    const Panel* Topmost() const;

    bool pressSpent_ = false;  // this press closed something: it does nothing more
};
