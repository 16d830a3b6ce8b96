/*
 * Watches the device's reachability and raises the offline panel. Awake settles which checker
 * stays, Start runs the first check and schedules the others, and Retry either restarts the game
 * from the first scene or hides the panel. One persistent instance survives scene changes; a later
 * copy destroys itself and passes the restart on to it.
 */
#include "shell/CheckInternetConnection.h"

#include "ads/service/TovrinAds.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"

void CheckInternetConnection::Awake() {
    if (!isPersistant) return;
    if (Instance && Instance.Get() != this) {
        // The first scene was loaded again (Retry): one checker, one panel.
        hr::Destroy(gameObject());
        Instance->Restarted();
        return;
    }
    Instance = this;
    hr::DontDestroyOnLoad(gameObject());
}

void CheckInternetConnection::Start() {
    if (isPersistant && Instance.Get() != this) return;  // a duplicate on its way out
    Check();
    if (!checkOnUpdate) return;
    // A zero or negative interval leaves only the check made above.
    if (updateCheckIntervalInSec <= 0) {
        hr::Log::Error("Connectivity check interval must be above 0; repeated checks are off");
        return;
    }
    // With an interval of 1, checks run at the start, then after 1 s, 2 s and so on.
    InvokeRepeating([this] { Check(); }, updateCheckIntervalInSec, updateCheckIntervalInSec);
}

void CheckInternetConnection::Restarted() {
    // Hidden first because Check never hides the panel; if the network is still missing, Check
    // shows it again at once.
    if (networkNotAvailablePanel) networkNotAvailablePanel->SetActive(false);
    Check();
}

void CheckInternetConnection::Check() {
    if (hr::Device::InternetReachability() != hr::NetworkReachability::NotReachable) return;
    // A panel already up is left alone, so the message is logged once per showing and not at every
    // check.
    if (!networkNotAvailablePanel || networkNotAvailablePanel->activeSelf()) return;
    networkNotAvailablePanel->SetActive(true);
    hr::Log::Info("No internet connection: the offline panel is shown");
}

void CheckInternetConnection::Retry() {
    const std::string& scene = hr::Runtime::Get().ActiveScene().name();
    if (scene == "Splash" || scene == "MainMenu") {
        // The ad service starts again with the start-up, so it finds the network afresh.
        if (auto* ads = TovrinStudio::TovrinAds::Existing())
            hr::Runtime::Get().DestroyImmediate(ads->gameObject());
        hr::Log::Info("Retry: the start-up runs again");
        // Loading the first scene builds a second checker, whose Awake calls Restarted on this
        // one.
        hr::Runtime::Get().LoadScene(0);
        return;
    }
    if (networkNotAvailablePanel) networkNotAvailablePanel->SetActive(false);
}

void CheckInternetConnection::QuitGame() {
    hr::Device::Quit();
}
