/*
 * Lays out the splash canvas with a logo and a progress bar, and gives the SplashScreen component
 * its delay and next scene.
 */
#include "scenes/SplashScene.h"

#include "names/StartupNames.h"
#include "platform/core/Runtime.h"
#include "scenes/UiBuilder.h"
#include "shell/SplashScreen.h"

void BuildSplashScene(hr::Scene& scene) {
    const hr::Settings& s = scene.runtime().settings();
    hr::GameObject& canvas = ui::Canvas(scene, SplashNames::SplashCanvas);
    auto& splash = canvas.AddComponent<SplashScreen>();
    splash.nextSceneName = s.Get<std::string>("SplashScreen.nextSceneName", "MainMenu");
    splash.startingDelay = s.Get("SplashScreen.startingDelay", 2.0);
    ui::Picture(canvas, SplashNames::Logo, "SplashLogo");
    hr::GameObject& bar = ui::Panel(canvas, SplashNames::Fillbar, "SplashBarBack");
    // Starts empty (fill 0); SplashScreen gets the fill image, not the bar's back.
    splash.fillbar = &ui::Picture(bar, SplashNames::FillbarFg, "SplashBarFill", 0);
}
