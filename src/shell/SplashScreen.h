#pragma once
// The splash screen: fills its bar over the starting delay, asks for the main-menu banner and
// the extra banner a second apart, then loads the next scene together with the one app-open
// ad of the start.
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Widgets.h"

class SplashScreen : public hr::Component {
  public:
    std::string nextSceneName = "MainMenu";
    /// Seconds the bar takes to fill, and of the first wait.
    double startingDelay = 2;
    hr::Handle<hr::Image> fillbar;

  protected:
    void Start() override;

  private:
    hr::Routine Run();
};
