// Automation scripts: parsing (every error names its line) and the core commands against a
// small UI scene.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/automation/Script.h"
#include "platform/device/Device.h"
#include "platform/ui/Widgets.h"
#include "support/TestRuntime.h"

namespace {

// "UI": a test command `quit` (the game quits) and Canvas with Play, Locked (not interactable), Off
// (disabled button), Hidden (inactive), Sound (toggle), Volume (slider), Title (text) and an
// inactive Panel holding Label (text).
class Automation : public ::testing::Test {
  public:
    Automation() {
        hr::AddCoreCommands(registry, t.log());
        registry.Add("quit", {nullptr,
                              [](hr::Runtime&, const hr::ScriptLine&) {
                                  hr::Device::Quit();
                                  return hr::CommandResult::Ok();
                              },
                              "quit"});
        t.rt().RegisterScene("UI", [this](hr::Scene& s) {
            hr::GameObject& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<hr::Canvas>();
            auto& play = canvas.CreateChild("Play").AddComponent<hr::Button>();
            play.onClick.AddListener([this] {
                ++presses;
                hr::Log::Info("Play pressed");
            });
            canvas.CreateChild("Locked").AddComponent<hr::Button>().interactable = false;
            canvas.CreateChild("Off").AddComponent<hr::Button>().SetEnabled(false);
            hr::GameObject& hidden = canvas.CreateChild("Hidden");
            hidden.AddComponent<hr::Button>();
            hidden.SetActive(false);
            auto& sound = canvas.CreateChild("Sound").AddComponent<hr::Toggle>();
            sound.onValueChanged.AddListener([this](bool on) { toggled.push_back(on); });
            canvas.CreateChild("Volume").AddComponent<hr::Slider>();
            canvas.CreateChild("Title").AddComponent<hr::Text>().text = "Haul Route";
            hr::GameObject& panel = canvas.CreateChild("Panel");
            panel.CreateChild("Label").AddComponent<hr::Text>().text = "Level 3 locked";
            panel.SetActive(false);
        });
        t.rt().LoadScene("UI");
        t.RunFrames(1);
    }
    /// Parses and runs `text` as the command line does: 2 when it does not parse.
    int Run(const std::string& text) {
        std::istringstream in(text);
        hr::Script script;
        error.clear();
        if (!hr::ParseScript(in, registry, script, error)) return 2;
        return hr::RunScript(t.rt(), registry, script, error);
    }
    template <class W>
    W& Widget(const std::string& path) {
        return *t.rt().FindObject(path)->GetComponent<W>();
    }

    hrtest::TestRuntime t;
    hr::CommandRegistry registry;
    std::string error;
    int presses = 0;
    std::vector<bool> toggled;
};

struct ParseCase {
    const char* line;
    const char* error;
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.line; }
};

class BadLine : public Automation, public ::testing::WithParamInterface<ParseCase> {};

// Comments and blank lines count as lines; nothing runs when a line is bad.
TEST_P(BadLine, NamesTheLineBeforeAnythingRuns) {
    const std::int64_t frame = hr::Time::FrameCount();
    EXPECT_EQ(Run("# a comment\n\n  click Canvas/Play\nwait 1 # why\n" +
                  std::string(GetParam().line) + "\n"),
              2);
    EXPECT_EQ(error.rfind("script line 5: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(hr::Time::FrameCount(), frame);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadLine,
    ::testing::Values(ParseCase{"wait", "expected a number of seconds (usage: wait S)"},
                      ParseCase{"wait -1", "expected a number of seconds"},
                      ParseCase{"wait 1x", "expected a number of seconds"},
                      ParseCase{"wait inf", "expected a number of seconds"},
                      ParseCase{"wait 1 2", "expected a number of seconds"},
                      ParseCase{"frames 2.5", "expected a whole number of frames"},
                      ParseCase{"frames 99999999999", "expected a whole number of frames"},
                      ParseCase{"wait 86400.5", "up to a virtual day (86400)"},
                      ParseCase{"wait 1e308", "up to a virtual day (86400)"},
                      ParseCase{"frames 5184001", "up to a virtual day (5184000)"},
                      ParseCase{"click", "expected 1 argument(s) (usage: click PATH)"},
                      ParseCase{"click A B", "expected 1 argument(s)"},
                      ParseCase{"toggle Canvas/Sound maybe", "expected PATH on|off"},
                      ParseCase{"slide Canvas/Volume loud", "expected PATH VALUE"},
                      ParseCase{"key front", "unknown command 'key front'"},
                      ParseCase{"key back now", "expected 0 argument(s)"},
                      ParseCase{"network maybe", "expected on|off"},
                      ParseCase{"app sleep", "unknown command 'app sleep'"},
                      ParseCase{"expect scene", "expected 1 argument(s)"},
                      ParseCase{"expect nothing", "unknown command 'expect nothing'"},
                      ParseCase{"expect log", "missing TEXT"},
                      ParseCase{"expect text", "missing PATH"},
                      ParseCase{"dump now", "expected 0 argument(s)"},
                      ParseCase{"jump 3", "unknown command 'jump'"}));

struct RunCase {
    const char* name;
    const char* script;
    int status;
    const char* error;  // what the failure names (status 1)
    std::function<void(Automation&)> check;
    friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

class Commands : public Automation, public ::testing::WithParamInterface<RunCase> {};

TEST_P(Commands, Run) {
    EXPECT_EQ(Run(GetParam().script), GetParam().status) << error;
    if (GetParam().status == 0) {
        EXPECT_EQ(error, "");
    }
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    if (GetParam().check) GetParam().check(*this);
}

const RunCase kRunCases[] = {
    {"ClickByPath", "click Canvas/Play\nexpect log Play pressed", 0, "",
     [](Automation& c) { EXPECT_EQ(c.presses, 1); }},
    {"ClickByBareName", "click Play", 0, "", [](Automation& c) { EXPECT_EQ(c.presses, 1); }},
    {"ClickMissing", "click Canvas/Nope", 1,
     "script line 1 (click Canvas/Nope): no object 'Canvas/Nope' in scene 'UI'", nullptr},
    {"ClickInactive", "click Canvas/Hidden", 1, "object 'Canvas/Hidden' is not active", nullptr},
    {"ClickNotInteractable", "click Canvas/Locked", 1, "button 'Canvas/Locked' is not interactable",
     nullptr},
    {"ClickDisabledButton", "click Canvas/Off", 1, "button 'Canvas/Off' is not interactable",
     nullptr},
    {"ClickNoButton", "click Canvas/Title", 1, "object 'Canvas/Title' has no button", nullptr},
    {"Toggle", "toggle Canvas/Sound on\ntoggle Canvas/Sound on\ntoggle Canvas/Sound off", 0, "",
     [](Automation& c) {
         EXPECT_EQ(c.toggled, (std::vector<bool>{true, false}));
     }},
    {"ToggleWrongWidget", "toggle Canvas/Volume on", 1, "object 'Canvas/Volume' has no toggle",
     nullptr},
    {"SlideClamps", "slide Canvas/Volume 2.5", 0, "",
     [](Automation& c) { EXPECT_EQ(c.Widget<hr::Slider>("Canvas/Volume").value(), 1.0f); }},
    {"ExpectText", "expect text Canvas/Title Haul Route", 0, "", nullptr},
    {"ExpectTextOfAnInactiveChild", "expect text Canvas/Panel Level 3 locked", 0, "", nullptr},
    {"ExpectTextDiffers", "expect text Canvas/Title Haul", 1, "text is 'Haul Route'", nullptr},
    {"ExpectTextWithoutText", "expect text Canvas/Play x", 1, "object 'Canvas/Play' has no text",
     nullptr},
    {"ExpectActive", "expect active Canvas/Play\nexpect inactive Canvas/Panel/Label", 0, "",
     nullptr},
    {"ExpectActiveFails", "expect active Canvas/Panel", 1, "object 'Canvas/Panel' is inactive",
     nullptr},
    {"ExpectInactiveFails", "expect inactive Canvas", 1, "object 'Canvas' is active", nullptr},
    {"ExpectScene", "expect scene UI", 0, "", nullptr},
    {"ExpectSceneFails", "expect scene Menu", 1, "script line 1 (expect scene Menu): scene is 'UI'",
     nullptr},
    {"ExpectLogFails", "expect log never said", 1, "no log entry contains 'never said'", nullptr},
    // The failing line ends the run: line 3 never runs.
    {"StopsAtTheFirstFailure", "wait 0.5\nexpect scene Menu\nclick Canvas/Play", 1,
     "script line 2 (expect scene Menu)",
     [](Automation& c) {
         EXPECT_EQ(c.presses, 0);
         EXPECT_EQ(hr::Time::FrameCount(), 31);
     }},
    {"FramesAndWait", "frames 3\nwait 0.5\nwait 0", 0, "",
     [](Automation&) { EXPECT_EQ(hr::Time::FrameCount(), 34); }},
    {"Network", "network off", 0, "",
     [](Automation&) {
         EXPECT_EQ(hr::Device::InternetReachability(), hr::NetworkReachability::NotReachable);
     }},
    {"NetworkOn", "network off\nnetwork on", 0, "",
     [](Automation&) {
         EXPECT_EQ(hr::Device::InternetReachability(),
                   hr::NetworkReachability::ReachableViaLocalAreaNetwork);
     }},
    // A script stops when the game quits: on its last line that is a pass; earlier, the
    // lines left unrun fail the run, which names the last line that ran.
    {"QuitOnTheLastLine", "frames 1\nquit", 0, "", nullptr},
    {"QuitBeforeTheLastLine", "frames 1\nquit # now\n\nexpect scene Menu\nframes 1", 1,
     "script line 2 (quit) was the last to run: the game quit before line 4 (expect scene Menu)",
     [](Automation&) { EXPECT_EQ(hr::Time::FrameCount(), 2); }},
    {"PauseAndResume", "app pause\nframes 2", 0, "",
     [](Automation& c) {
         EXPECT_TRUE(c.t.rt().ApplicationPaused());
         EXPECT_NEAR(hr::Time::GameTime(), 1.0 / 60, 1e-9) << "game time stood still";
     }},
};

INSTANTIATE_TEST_SUITE_P(Scripts, Commands, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

// "key back": the back key is held during the next frame.
TEST_F(Automation, KeyBack) {
    struct Reader : hr::Component {
        int held = 0;
        void Update() override { held += hr::Device::GetKey(hr::KeyCode::Escape); }
    };
    Reader& r = t.rt().CreateObject("Reader").AddComponent<Reader>();
    EXPECT_EQ(Run("key back\nframes 3"), 0);
    EXPECT_EQ(r.held, 1);
}

// "app resume" after "app pause": components hear both, and frames go on.
TEST_F(Automation, PauseNoticesReachComponents) {
    struct Listener : hr::Component {
        std::string heard;
        void OnApplicationPause(bool paused) override { heard += paused ? "P" : "R"; }
    };
    Listener& l = t.rt().CreateObject("L").AddComponent<Listener>();
    EXPECT_EQ(Run("app pause\nframes 1\napp resume\nframes 1"), 0);
    EXPECT_EQ(l.heard, "PR");
    EXPECT_FALSE(t.rt().ApplicationPaused());
}

TEST_F(Automation, DumpIsOneJsonLine) {
    hr::Time::SetTimeScale(0.5);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run("wait 1\nnetwork off\ndump"), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    const nlohmann::json d = nlohmann::json::parse(out);
    EXPECT_EQ(d.at("time").get<double>(), 1.017) << "milliseconds, as the log shows them";
    EXPECT_EQ(d.at("scene"), "UI");
    EXPECT_EQ(d.at("timeScale"), 0.5);
    EXPECT_EQ(d.at("paused"), false);
    EXPECT_EQ(d.at("reachability"), "NotReachable");
}

TEST_F(Automation, DumpPartsOfSubsystems) {
    registry.AddDumpPart("coins", [] { return 120; });
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run("dump"), 0);
    EXPECT_EQ(nlohmann::json::parse(testing::internal::GetCapturedStdout()).at("coins"), 120);
}

// A command that throws fails its line with the exception's text.
TEST_F(Automation, ThrowingCommandFailsItsLine) {
    registry.Add("boom", {nullptr,
                          [](hr::Runtime&, const hr::ScriptLine&) -> hr::CommandResult {
                              throw std::runtime_error("kaput");
                          },
                          "boom"});
    EXPECT_EQ(Run("frames 1\nboom"), 1);
    EXPECT_EQ(error, "script line 2 (boom): kaput");
}

// The game quitting inside a wait stops the wait there.
TEST_F(Automation, QuitDuringAWaitNamesTheWait) {
    t.rt().AddHook(hr::FramePhase::Tweens, [](double) {
        if (hr::Time::FrameCount() == 10) hr::Device::Quit();
    });
    EXPECT_EQ(Run("wait 1\ndump"), 1);
    EXPECT_EQ(error.rfind("script line 1 (wait 1) was the last to run", 0), 0u) << error;
    EXPECT_EQ(hr::Time::FrameCount(), 10);
}

}  // namespace
