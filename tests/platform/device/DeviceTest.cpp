// Device services: reachability, the back key, opening addresses, quitting, the app's id.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/device/Device.h"
#include "support/TestRuntime.h"

namespace {

using hr::Device;
using hr::NetworkReachability;

TEST(Device, ReachabilityOverride) {
    hrtest::TestRuntime t;
    // Two different values are set in turn, so the machine's real connection cannot make both
    // checks pass.
    Device::Get().SetReachabilityOverride(NetworkReachability::NotReachable);
    EXPECT_EQ(Device::InternetReachability(), NetworkReachability::NotReachable);
    Device::Get().SetReachabilityOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Device::InternetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
}

// The back key is held during the frame after the press, and only then.
TEST(Device, BackKeyHeldForTheNextFrame) {
    hrtest::TestRuntime t;
    struct Reader : hr::Component {
        // The numbers of the frames in which Update saw the key held.
        std::vector<std::int64_t> held;
        void Update() override {
            if (Device::GetKey(hr::KeyCode::Escape)) held.push_back(hr::Time::FrameCount());
        }
    };
    Reader& r = t.rt().CreateObject("R").AddComponent<Reader>();
    t.RunFrames(2);
    Device::Get().PressBackKey();
    EXPECT_FALSE(Device::GetKey(hr::KeyCode::Escape));
    t.RunFrames(3);
    // Two frames ran before the press, so the next is frame 3; frames 4 and 5 must not see the
    // key.
    EXPECT_EQ(r.held, std::vector<std::int64_t>{3});
}

TEST(Device, IdentityFromSettingsAndQuit) {
    hrtest::TestRuntime t({{"app", {{"identifier", "com.example.t"}, {"version", "9.8"}}},
                           {"device", {{"screenWidth", 800}, {"screenHeight", 600}}}});
    EXPECT_EQ(Device::Identifier(), "com.example.t");
    EXPECT_EQ(Device::Version(), "9.8");
    EXPECT_EQ(Device::ScreenWidth(), 800);
    EXPECT_EQ(Device::ScreenHeight(), 600);
    t.RunFrames(2);
    Device::Quit();
    t.RunFrames(5);
    // Five more frames were asked for, but the count stays at the two that ran before Quit.
    EXPECT_EQ(hr::Time::FrameCount(), 2) << "no frame runs after Quit";
    EXPECT_TRUE(t.log().Contains("Application quit"));
}

// Only web and store addresses are opened; anything else is refused with an error line.
struct UrlCase {
    const char* name;
    const char* url;
    bool opens;
    friend void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }
};

class OpenUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(OpenUrl, HeadlessLogsWhatItOpens) {
    hrtest::TestRuntime t;
    Device::OpenURL(GetParam().url);
    // Without SetOpensUrls(true) an accepted address is recorded and logged, which lets the test
    // see the decision without starting a handler.
    const bool opened = !Device::Get().OpenedUrls().empty();
    EXPECT_EQ(opened, GetParam().opens);
    EXPECT_EQ(t.log().Contains(std::string("Opening URL ") + GetParam().url), GetParam().opens);
    EXPECT_EQ(t.log().CountLevel(hr::LogLevel::Error), GetParam().opens ? 0 : 1);
}

// The scheme is compared without regard to case. A text starting with a dash is refused because a
// command-line handler would read it as an option, and a space or line feed is refused even after
// a good scheme.
const UrlCase kUrlCases[] = {
    {"StorePage", "https://play.google.com/store/apps/details?id=a.b", true},
    {"UpperCaseScheme", "HTTP://example.com/", true},
    {"Market", "market://details?id=a.b", true},
    {"Option", "--help", false},
    {"OptionBeforeAddress", "-x https://example.com", false},
    {"LocalFile", "file:///etc/passwd", false},
    {"Script", "javascript:alert(1)", false},
    {"Space", "https://example.com/a b", false},
    {"LineFeed", "https://example.com/\nsecond", false},
    {"Empty", "", false},
    {"NoScheme", "example.com", false},
};

INSTANTIATE_TEST_SUITE_P(Addresses, OpenUrl, ::testing::ValuesIn(kUrlCases),
                         [](const auto& info) { return std::string(info.param.name); });

// On the desktop the address is the handler's one argument, untouched by any shell, and the
// handler process is collected once it ends.
TEST(OpenUrl, DesktopHandsTheAddressToXdgOpenAndReapsIt) {
    hrtest::TempDir bin;
    const std::string script = bin.File("xdg-open");
    // The script writes the argument count and then each argument, every item followed by a bar.
    // It writes to a temporary name and renames it, so args appears only when complete.
    hrtest::WriteFile(script,
                      "#!/bin/sh\n"
                      "d=$(dirname \"$0\")\n"
                      "printf '%s|' \"$#\" \"$@\" > \"$d/args.tmp\" && mv \"$d/args.tmp\" "
                      "\"$d/args\"\n");
    // A newly written file is not normally executable, and the handler could not be started
    // without this.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // Copied into a string because setenv may invalidate the pointer that getenv returned; the old
    // value is put back below.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.path() + ":" + oldPath).c_str(), 1);
    // Full of characters a shell would act on. Were one to interpret the address, touch would
    // create a file named pwned, which the last two checks look for.
    const std::string url = "https://example.com/?a=1&b=$(touch${IFS}pwned);c=`id`|d";
    {
        hrtest::TestRuntime t;
        Device::Get().SetOpensUrls(true);
        Device::OpenURL(url);
        using Clock = std::chrono::steady_clock;
        // A limit on the wait, so that a handler that is never collected fails the test and does
        // not hang it.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        bool reaped = false;
        while (!reaped && Clock::now() < deadline) {
            // The loop only runs frames and waits, so collecting the process is left to the
            // runtime.
            t.RunFrames(1);
            // Look without collecting: once the handler has ended the device must reap it.
            siginfo_t info{};
            // WNOWAIT leaves an ended child in place for its owner to collect. ECHILD means this
            // process has no children left, running or ended, so the test relies on the handler
            // being the only one.
            reaped =
                ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
            if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(reaped) << "the xdg-open process was left behind";
        for (const auto& e : t.log().Entries())
            EXPECT_EQ(e.level, hr::LogLevel::Info) << e.text;
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    // The leading 1 is the argument count: the address arrived as a single argument, unchanged.
    EXPECT_EQ(hrtest::ReadFile(bin.File("args")), "1|" + url + "|");
    EXPECT_FALSE(std::filesystem::exists(bin.File("pwned")));
    // The handler's working directory may be the test's own, so that is checked as well.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

}  // namespace
