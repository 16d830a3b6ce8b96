#pragma once
// What the screens share: the coin texts, the "no video" toast, the fade-in when a screen
// starts and the rewarded-video gate of the mediation manager.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/Widgets.h"

class MenuServices {
  public:
    /// The toast text of every rewarded-video button when no video is ready.
    /// The catalogue key of the toast "Video is not available right now. Try again!".
    static constexpr const char* kVideoNotAvailable = "toast.videoNotAvailable";

    /// The coins of the saved game as a decimal number.
    static std::string CoinsText();
    /// Sets `text` (if present) to the coins.
    static void ShowCoins(const hr::Handle<hr::Text>& text);

    /// The warning toast for 1.5 s.
    static void ShowVideoNotAvailable();
    /// If a screen fader exists: uncovers the screen over 1 s and hides the fader image.
    static void FadeInScreen();
    /// The mediated rewarded video: when none is ready, the toast and nothing else; otherwise
    /// the video, and `onRewarded` once the reward was earned.
    static void WatchMediatedVideo(std::function<void()> onRewarded);
    /// The coins button of a screen: the mediated video, then `coins` more coins (saved), the
    /// line "<screen>: <coins> coins for a video" and `showCoins` of the screen if it is still
    /// there.
    template <class Screen>
    static void WatchVideoForCoins(int coins, const char* screen, Screen& self,
                                   void (Screen::*showCoins)()) {
        WatchVideoForCoins(coins, screen, [h = hr::Handle<Screen>(&self), showCoins] {
            if (Screen* s = h.Get()) (s->*showCoins)();
        });
    }
    static void WatchVideoForCoins(int coins, const std::string& screen,
                                   std::function<void()> showCoins);
};
