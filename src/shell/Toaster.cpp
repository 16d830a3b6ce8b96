/*
 * Shows toasts and a two-button dialog through one set of widgets that every call fills again.
 * Awake settles which toaster is the shared Instance, and Start looks up the optional appear
 * animations. Showing restarts such an animation and hiding plays it backwards; without one, the
 * object is simply switched on and off. A toast hides itself through a routine, while the dialog
 * waits for a button or for CloseDialog.
 */
#include "shell/Toaster.h"

#include "platform/core/Runtime.h"
#include "platform/locale/Catalogue.h"

namespace {
// A button's label: the first text among its children.
hr::Text* Label(const hr::Button& button) {
    // The search starts at the children, so a text on the button's own object is not taken for the
    // label.
    for (const auto& child : button.gameObject().children())
        if (hr::Text* t = child->GetComponentInChildren<hr::Text>(true)) return t;
    return nullptr;
}
}  // namespace

void Toaster::Awake() {
    // The toaster that came first stays in charge. A later one, such as a copy made when its scene
    // loads again, removes itself before it can replace Instance or be made persistent.
    if (Instance && Instance.Get() != this) {
        hr::Destroy(gameObject());
        return;
    }
    Instance = this;
    if (isPersistant) hr::DontDestroyOnLoad(gameObject());
}

void Toaster::Start() {
    if (toastObj) toastTweenAnim = toastObj->GetComponent<hr::TweenAnimation>();
    if (dialog) dialogTweenAnim = dialog->GetComponent<hr::TweenAnimation>();
}

void Toaster::ShowToast(ToastType toastType, const std::string& text, double stayDuration) {
    if (toastIcon) {
        switch (toastType) {
            case ToastType::INFO:
                toastIcon->sprite = infoIcon;
                break;
            case ToastType::SUCCESS:
                toastIcon->sprite = successIcon;
                break;
            case ToastType::WARNING:
                toastIcon->sprite = warningIcon;
                break;
            case ToastType::ERROR:
                toastIcon->sprite = errorIcon;
                break;
            case ToastType::QUESTION:
                toastIcon->sprite = questionIcon;
                break;
        }
    }
    // The icon and the text are shared by all toasts, so a new toast replaces those of one still
    // on screen.
    if (toastText) hr::SetText(*toastText, text);
    StartRoutine(AnimateToast(stayDuration));
}

hr::Routine Toaster::AnimateToast(double stayDuration) {
    if (toastObj) toastObj->SetActive(true);
    if (toastTweenAnim) toastTweenAnim->Restart();
    co_await hr::WaitForSeconds(stayDuration);
    // The object is not deactivated when there is an animation, because that would cut off the
    // backward play.
    if (toastTweenAnim)
        toastTweenAnim->PlayBackwards();
    else if (toastObj)
        toastObj->SetActive(false);
}

void Toaster::CloseDialog() {
    if (dialogTweenAnim)
        dialogTweenAnim->PlayBackwards();
    else if (dialog)
        dialog->SetActive(false);
}

void Toaster::Bind(hr::Button& button, std::function<void()> onClick, bool closeDialog) {
    // The listener belongs to the button and may outlive the toaster, so it holds a handle and
    // tests it before closing.
    hr::Handle<Toaster> self(this);
    button.onClick.AddListener([self, onClick = std::move(onClick), closeDialog] {
        // The callback comes before the close. One that opens a further dialog needs closeDialog
        // false, or the close would hit the dialog it has just opened.
        if (onClick) onClick();
        if (closeDialog && self) self->CloseDialog();
    });
}

void Toaster::ShowDialog(const std::string& title, const std::string& description,
                         const std::string& positiveBtnText, bool showNegativeBtn,
                         const std::string& negativeBtnText, bool disableDialogOnPositiveBtn,
                         bool disableDialogOnNegativeBtn, std::function<void()> onPositiveBtnClick,
                         std::function<void()> onNegativeBtnClick) {
    if (dialogTitle) hr::SetText(*dialogTitle, title);
    if (dialogDescription) hr::SetText(*dialogDescription, description);
    if (positiveButton)
        if (hr::Text* label = Label(*positiveButton)) hr::SetText(*label, positiveBtnText);
    if (negativeButton)
        if (hr::Text* label = Label(*negativeButton)) hr::SetText(*label, negativeBtnText);

    // The buttons are reused from dialog to dialog. Without this, a press would also run the
    // callbacks of earlier dialogs.
    if (positiveButton) positiveButton->onClick.RemoveAllListeners();
    if (negativeButton) negativeButton->onClick.RemoveAllListeners();

    if (positiveButton)
        Bind(*positiveButton, std::move(onPositiveBtnClick), disableDialogOnPositiveBtn);
    if (negativeButton) {
        // Set both ways, since an earlier dialog may have hidden the button. While it is hidden,
        // its callback is not bound at all.
        negativeButton->gameObject().SetActive(showNegativeBtn);
        if (showNegativeBtn)
            Bind(*negativeButton, std::move(onNegativeBtnClick), disableDialogOnNegativeBtn);
    }

    // The dialog appears only now, with its texts and listeners already in place. The restart also
    // brings it back from the end state of an earlier backward play.
    if (dialog) dialog->SetActive(true);
    if (dialogTweenAnim) dialogTweenAnim->Restart();
}
