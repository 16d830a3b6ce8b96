#pragma once
// The toaster: short on-screen notices ("toasts") with an icon per kind, and a two-button
// dialog with the caller's texts and callbacks. One toaster exists from the first scene on;
// screens call Toaster::Instance without testing it.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Instance.h"
#include "platform/tween/TweenAnimation.h"
#include "platform/ui/Widgets.h"
#include "shell/ToastType.h"

class Toaster : public hr::Component {
  public:
    /// The one toaster.
    inline static hr::InstanceHandle<Toaster> Instance;

    bool isPersistant = true;
    hr::Handle<hr::GameObject> toastObj;
    hr::Handle<hr::Image> toastIcon;
    hr::Handle<hr::Text> toastText;
    hr::Sprite infoIcon, warningIcon, successIcon, errorIcon, questionIcon;
    hr::Handle<hr::GameObject> dialog;
    hr::Handle<hr::Text> dialogTitle;
    hr::Handle<hr::Text> dialogDescription;
    /// Each button carries its label as the first text among its children.
    hr::Handle<hr::Button> positiveButton;
    hr::Handle<hr::Button> negativeButton;

    /// Shows the catalogue text `text` (a key) with the icon of `toastType` for `stayDuration`
    /// seconds of game time, then hides it. An earlier toast's timer is not stopped: it still hides
    /// the toast at its time.
    void ShowToast(ToastType toastType, const std::string& text, double stayDuration);
    /// Opens the dialog with these texts (catalogue keys); the earlier dialog's listeners are
    /// dropped. A button
    /// runs its callback, then closes the dialog if its close flag is set. With
    /// `showNegativeBtn` false only the positive button shows.
    void ShowDialog(const std::string& title, const std::string& description,
                    const std::string& positiveBtnText, bool showNegativeBtn,
                    const std::string& negativeBtnText, bool disableDialogOnPositiveBtn,
                    bool disableDialogOnNegativeBtn, std::function<void()> onPositiveBtnClick,
                    std::function<void()> onNegativeBtnClick);
    /// Closes the dialog as its buttons do: plays its appear animation back, or hides it.
    void CloseDialog();

  protected:
    void Awake() override;
    void Start() override;

  private:
    hr::Routine AnimateToast(double stayDuration);
    void Bind(hr::Button& button, std::function<void()> onClick, bool closeDialog);

    hr::Handle<hr::TweenAnimation> toastTweenAnim;
    hr::Handle<hr::TweenAnimation> dialogTweenAnim;
};
