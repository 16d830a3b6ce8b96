#include "platform/device/Device.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

extern char** environ;

namespace hr {

namespace {
bool SystemHasNetwork() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next)
        up = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
             !(a->ifa_flags & IFF_LOOPBACK);
    freeifaddrs(list);
    return up;
}

// Whether `url` is an address of a scheme we hand to the desktop: a game address from
// settings or an ad server must never become an option of the handler (a leading '-') or a
// local file or program of another scheme.
bool Openable(const std::string& url) {
    const size_t colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "http" && scheme != "https" && scheme != "market") return false;
    return std::none_of(url.begin(), url.end(),
                        [](unsigned char c) { return std::iscntrl(c) || std::isspace(c); });
}

// Collects the handler processes that have ended, so none is left as a zombie.
void Reap(std::vector<int>& children) {
    std::erase_if(children, [](int pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;  // ended, or not ours to wait for
    });
}
}  // namespace

Device::Device(Runtime& runtime) : runtime_(runtime) {
    width_ = runtime.settings().Get("device.screenWidth", 1920);
    height_ = runtime.settings().Get("device.screenHeight", 1080);
    hook_ = runtime.AddHook(FramePhase::Input, [this](double) {
        backDown_ = backPending_ && !backHeld_;
        backHeld_ = backPending_;
        backPending_ = false;
        if (!children_.empty()) Reap(children_);
    });
}

Device::~Device() {
    runtime_.RemoveHook(hook_);
    Reap(children_);
}

Device& Device::Get() {
    return Runtime::Get().Service<Device>();
}

NetworkReachability Device::InternetReachability() {
    const Device& d = Get();
    if (d.override_) return *d.override_;
    return SystemHasNetwork() ? NetworkReachability::ReachableViaLocalAreaNetwork
                              : NetworkReachability::NotReachable;
}

bool Device::GetKey(KeyCode key) {
    return key == KeyCode::Escape && Get().backHeld_;
}

bool Device::GetKeyDown(KeyCode key) {
    return key == KeyCode::Escape && Get().backDown_;
}

void Device::OpenURL(const std::string& url) {
    Device& d = Get();
    if (!Openable(url)) {
        Log::Error("Cannot open URL " + url + ": only http, https and market addresses open");
        return;
    }
    d.opened_.push_back(url);
    Log::Info("Opening URL " + url);
    if (!d.opensUrls_) return;
    // The address is one argument of xdg-open: no shell ever sees it.
    pid_t pid = 0;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        Log::Error("Cannot open URL " + url + ": xdg-open is not available");
    else
        d.children_.push_back(pid);
}

void Device::Quit() {
    Log::Info("Application quit");
    Runtime::Get().Quit();
}

std::string Device::Identifier() {
    return Runtime::Get().settings().Get<std::string>("app.identifier", "");
}
std::string Device::Version() {
    return Runtime::Get().settings().Get<std::string>("app.version", "");
}
int Device::ScreenWidth() {
    return Get().width_;
}
int Device::ScreenHeight() {
    return Get().height_;
}

void Device::SetScreenSize(int width, int height) {
    width_ = width;
    height_ = height;
}

}  // namespace hr
