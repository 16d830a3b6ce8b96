#include "app/AdConfigTool.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "ads/service/TovrinAds.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/device/Device.h"
#include "platform/device/FileStore.h"

namespace hr {
namespace {

/// The upload token: the environment's HAULROUTE_PUSH_TOKEN, else the first line of the file
/// that the setting "ServerCommunicator.PUSH_TOKEN_FILE" names, else none (""). False, with
/// `error`, when the file cannot be read or the token could not be sent as a header.
bool PushToken(std::string* token, std::string* error) {
    std::string where = "HAULROUTE_PUSH_TOKEN";
    if (const char* env = std::getenv("HAULROUTE_PUSH_TOKEN"); env && env[0]) {
        *token = env;
    } else {
        const std::string file =
            Runtime::Get().settings().Get<std::string>("ServerCommunicator.PUSH_TOKEN_FILE", "");
        if (file.empty()) return true;
        const FileRead read = FileStore::ReadText(file);
        if (read.status != FileRead::Status::Ok) {
            *error =
                "cannot read the push token file " + file +
                (read.status == FileRead::Status::Missing ? ": no such file" : ": " + read.error);
            return false;
        }
        *token = read.text.substr(0, read.text.find('\n'));
        if (!token->empty() && token->back() == '\r') token->pop_back();
        where = "the push token file " + file;
    }
    for (const char c : *token)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) {
            *error = where + " holds a character a token may not (a space or a control one)";
            return false;
        }
    if (token->empty()) *error = where + " holds no token";
    return !token->empty();
}

}  // namespace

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
        std::string token;
        std::string error;
        if (!PushToken(&token, &error)) {
            std::fprintf(stderr, "haulroute: the ad configuration was not pushed: %s\n",
                         PrintableText(error).c_str());
            return 1;
        }
        try {
            const std::string answer = ads.SyncApp(token);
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
