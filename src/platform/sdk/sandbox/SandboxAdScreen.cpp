/*
 * Simulates one full-screen ad at a time over the application. Show records the ad and pauses the
 * application; the frame hook, Finish or Close then leads to End, which frees the screen, resumes
 * the application and posts the callbacks. kind_ doubles as the busy flag, None meaning free.
 */
#include "platform/sdk/sandbox/SandboxAdScreen.h"

#include "platform/core/EnumNames.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace hr {

const char* SandboxAdKindText(SandboxAdKind kind) {
    static constexpr std::array<std::string_view, 4> texts{"NONE", "interstitial", "rewarded",
                                                           "appopen"};
    return EnumText(texts, kind, "NONE").data();
}

SandboxAdScreen::SandboxAdScreen(Runtime& runtime) : runtime_(runtime) {
    hook_ = runtime.AddHook(FramePhase::Input, [this](double realSeconds) {
        if (kind_ == SandboxAdKind::None) return;
        shownFor_ += realSeconds;
        // The small margin absorbs rounding in the summed frame times: 4.9999999999 counts as 5.
        if (shownFor_ + 1e-9 >= Length()) End(true);
    });
}

double SandboxAdScreen::Length() const {
    return runtime_.settings().Get("sandbox.adSeconds", 5.0);
}

SandboxAdScreen::~SandboxAdScreen() {
    // The hook captures this, so it must not outlive the screen.
    runtime_.RemoveHook(hook_);
}

SandboxAdScreen& SandboxAdScreen::Get() {
    return Runtime::Get().Service<SandboxAdScreen>();
}

bool SandboxAdScreen::Show(SandboxAdKind kind, const std::string& network,
                           SandboxAdCallbacks callbacks) {
    // A refused Show changes nothing and runs none of the callbacks passed in.
    if (kind_ != SandboxAdKind::None || kind == SandboxAdKind::None) return false;
    kind_ = kind;
    network_ = network;
    callbacks_ = std::move(callbacks);
    shownFor_ = 0;
    Log::Info(std::string("[sandbox] ") + network + " " + SandboxAdKindText(kind) +
              " ad covers the screen");
    runtime_.SetApplicationPaused(true);
    return true;
}

bool SandboxAdScreen::Finish() {
    if (kind_ == SandboxAdKind::None) return false;
    End(true);
    return true;
}

bool SandboxAdScreen::Close() {
    if (kind_ == SandboxAdKind::None) return false;
    End(false);
    return true;
}

bool SandboxAdScreen::Click() {
    if (kind_ == SandboxAdKind::None) return false;
    // Posts a copy, so the ad stays up and each further press is reported again.
    if (callbacks_.onClicked) runtime_.Post(callbacks_.onClicked);
    return true;
}

void SandboxAdScreen::End(bool rewarded) {
    const SandboxAdKind kind = kind_;
    // State is taken out and cleared first, so a Show made after this point finds the screen free
    // and its callbacks are not wiped.
    SandboxAdCallbacks callbacks = std::move(callbacks_);
    kind_ = SandboxAdKind::None;
    callbacks_ = {};
    Log::Info(std::string("[sandbox] ") + network_ + " " + SandboxAdKindText(kind) + " ad " +
              (rewarded ? "finished" : "closed early"));
    // The game hears of it on the main thread once it runs again: resume, reward, closed.
    runtime_.SetApplicationPaused(false);
    if (rewarded && kind == SandboxAdKind::Rewarded && callbacks.onReward)
        runtime_.Post(callbacks.onReward);
    if (callbacks.onClosed) runtime_.Post(callbacks.onClosed);
}

}  // namespace hr
