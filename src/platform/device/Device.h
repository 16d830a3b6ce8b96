#pragma once
// Device services: network reachability, the back key, opening a web address, quitting, the
// application identifier and version, and the screen size.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EnumNames.h"

namespace hr {

class Runtime;

enum class NetworkReachability {
    NotReachable,
    ReachableViaCarrierDataNetwork,
    ReachableViaLocalAreaNetwork
};

enum class KeyCode { Escape };

/// Per-runtime device state; reached through the class-wide accessors below.
class Device {
  public:
    explicit Device(Runtime& runtime);
    ~Device();

    // --- class-wide accessors for the current runtime -------------------------------------
    static Device& Get();
    /// What the device reports now: the override when set, otherwise the system's answer
    /// (some non-loopback network interface is up).
    static NetworkReachability InternetReachability();
    /// True while the key is held in the current frame (the back button produces Escape).
    static bool GetKey(KeyCode key);
    /// True in the first frame of a press: held now and not in the frame before.
    static bool GetKeyDown(KeyCode key);
    /// Opens a web address with the desktop's default handler (never through a shell);
    /// headless runs only log it. Only http, https and market (store) addresses are opened;
    /// anything else is refused with an error line.
    static void OpenURL(const std::string& url);
    static void Quit();
    /// The application identifier and version ("app" in the settings).
    static std::string Identifier();
    static std::string Version();
    static int ScreenWidth();
    static int ScreenHeight();

    // --- control, for the command line, automation and tests ------------------------------
    /// Forces the reachability answer (nothing: ask the system again).
    void SetReachabilityOverride(std::optional<NetworkReachability> value) { override_ = value; }
    /// The back key is held during the next frame.
    void PressBackKey() { backPending_ = true; }
    void SetScreenSize(int width, int height);
    /// Headless runs log opened addresses only; the desktop hands them to xdg-open.
    void SetOpensUrls(bool open) { opensUrls_ = open; }
    /// Every address opened so far, oldest first (refused ones are not).
    const std::vector<std::string>& OpenedUrls() const { return opened_; }

  private:
    Runtime& runtime_;
    int hook_ = 0;
    std::optional<NetworkReachability> override_;
    bool backPending_ = false;
    bool backHeld_ = false;
    bool backDown_ = false;
    bool opensUrls_ = false;
    int width_ = 1920;
    int height_ = 1080;
    std::vector<std::string> opened_;
    std::vector<int> children_;  // handler processes not yet reaped
};

}  // namespace hr

template <>
struct hr::EnumNames<hr::NetworkReachability> {
    static constexpr std::array<std::string_view, 3> names{
        "NotReachable", "ReachableViaCarrierDataNetwork", "ReachableViaLocalAreaNetwork"};
};
