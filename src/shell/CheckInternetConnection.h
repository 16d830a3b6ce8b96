#pragma once
// The connectivity gate: covers the screen with the offline panel whenever the device reports
// no network. It checks once when it starts and, with `checkOnUpdate`, every interval after.
// Its Retry on the splash or the main menu restarts the whole start-up (with a fresh ad
// service); anywhere else it only hides the panel until the next check.
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Instance.h"

class CheckInternetConnection : public hr::Component {
  public:
    /// The persistent checker.
    inline static hr::InstanceHandle<CheckInternetConnection> Instance;

    /// The full-screen offline panel with its Retry and Quit buttons.
    hr::Handle<hr::GameObject> networkNotAvailablePanel;
    bool isPersistant = true;
    bool checkOnUpdate = false;
    /// Seconds between checks, and before the first repetition.
    double updateCheckIntervalInSec = 1;

    /// Shows the panel when the network is not reachable; never hides it.
    void Check();
    void Retry();
    void QuitGame();

  protected:
    void Awake() override;
    void Start() override;

  private:
    /// A checker made again by a reload of the first scene leaves this one in charge: the
    /// panel is taken away and the check runs as at a start.
    void Restarted();
};
