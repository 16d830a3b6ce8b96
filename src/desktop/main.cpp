// The desktop program: the game with its window (headless on request or without a display).
#include "app/CommandLine.h"
#include "desktop/DesktopWindow.h"

int main(int argc, char** argv) {
    hr::desktop::DesktopWindow window;
    return hr::RunCommandLine(argc, argv, &window);
}
