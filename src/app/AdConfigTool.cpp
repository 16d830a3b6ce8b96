#include "app/AdConfigTool.h"

#include <cstdio>
#include <exception>

#include "ads/service/TovrinAds.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"

namespace hr {

int RunAdConfigTool(Runtime& runtime, AdConfigAction action) {
    TovrinStudio::TovrinAds& ads = TovrinStudio::TovrinAds::Instance();
    if (action == AdConfigAction::Push) {
        // Before the service's start-up: the settings' configuration is what goes up.
        if (Device::InternetReachability() == NetworkReachability::NotReachable) {
            std::fprintf(stderr,
                         "haulroute: the ad configuration was not pushed: the device reports "
                         "no network\n");
            return 1;
        }
        try {
            const std::string answer = ads.SyncApp();
            // The server's text reaches a terminal: escaped as the log is.
            std::printf("%s\n", PrintableText(answer).c_str());
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "haulroute: %s\n", PrintableText(e.what()).c_str());
            return 1;
        }
    }
    while (!ads.StartupDone() && !runtime.QuitRequested())
        runtime.Frame();
    std::printf("%s\n", ads.GenerateAppDataJson().c_str());
    return 0;
}

}  // namespace hr
