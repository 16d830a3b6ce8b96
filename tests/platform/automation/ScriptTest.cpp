// Automation scripts: parsing (every error names its line) and the core commands against a
// small UI scene.
#include <gtest/gtest.h>

#include "AutomationFixture.h"

namespace {

using hrtest::Automation;

// An argument check to register with a command: empty text accepts the line, other text is the
// complaint.
std::string OneArgOf(const hr::ScriptLine& l) {
    return l.args.size() == 1 ? "" : "expected N";
}

// A bad line and a part of the message it must give. PrintTo makes the test output show the line
// itself instead of the struct's raw bytes.
struct ParseCase {
    const char* line;
    const char* error;
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.line; }
};

class BadLine : public Automation, public ::testing::WithParamInterface<ParseCase> {};

// Comments and blank lines count as lines; nothing runs when a line is bad.
TEST_P(BadLine, NamesTheLineBeforeAnythingRuns) {
    // Taken before the run, because the fixture has already run a frame and the count doesn't
    // start at zero.
    const std::int64_t frame = hr::Time::FrameCount();
    EXPECT_EQ(Run("# a comment\n\n  click Canvas/Play\nwait 1 # why\n" +
                  std::string(GetParam().line) + "\n"),
              2);
    // Position 0 makes this a prefix test; the reason itself may stand anywhere after it.
    EXPECT_EQ(error.rfind("script line 5: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(hr::Time::FrameCount(), frame);
}

// The limits sit just past a virtual day: 86400 s at 60 frames a second is 5184000 frames, so
// 5184001 is the first count refused. A count too large to read as a whole number gets the number
// complaint, not the day one. For a command of two words the unknown command error names both,
// while "jump 3" names only the first. In "wait until timeout 5" the timeout is taken as the
// option, which leaves no condition.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadLine,
    ::testing::Values(
        ParseCase{"wait", "expected a number of seconds (usage: wait S)"},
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
        ParseCase{"expect log", "missing TEXT"}, ParseCase{"expect text", "missing PATH"},
        ParseCase{"dump now", "expected 0 argument(s)"},
        ParseCase{"tree Canvas Play", "expected at most one PATH (usage: tree [PATH])"},
        ParseCase{"expect value Canvas/Sound", "expected PATH on|off|NUMBER"},
        ParseCase{"expect value Canvas/Sound yes", "expected PATH on|off|NUMBER"},
        ParseCase{"expect value Canvas/Volume 0.5 1", "expected PATH on|off|NUMBER"},
        ParseCase{"expect interactable", "expected 1 argument(s)"},
        ParseCase{"expect new log", "expected log TEXT"},
        ParseCase{"expect new entry Play", "expected log TEXT"},
        // A condition is checked as its `expect` line would be.
        ParseCase{"wait until", "missing CONDITION"},
        ParseCase{"wait until timeout 5", "missing CONDITION"},
        ParseCase{"wait until scene", "expected 1 argument(s) (usage: expect scene NAME)"},
        ParseCase{"wait until scene UI Menu timeout 2", "expected 1 argument(s)"},
        ParseCase{"wait until nothing here", "unknown command 'expect nothing'"},
        ParseCase{"wait until value Canvas/Sound yes", "expected PATH on|off|NUMBER"},
        ParseCase{"wait until scene UI timeout soon", "expected timeout S"},
        ParseCase{"wait until scene UI timeout -1", "expected timeout S"},
        ParseCase{"wait until scene UI timeout 86401", "up to a virtual day (86400)"},
        ParseCase{"jump 3", "unknown command 'jump'"}));

// One script with its expected end. The error is a part of the failure text and is empty for a run
// that passes; the check looks at the fixture afterwards.
struct RunCase {
    const char* name;
    const char* script;
    int status;
    const char* error;  // what the failure names (status 1)
    // A nullptr in the table makes this an empty function, so it has to be tested before the call;
    // calling an empty one throws.
    std::function<void(Automation&)> check;
    friend void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }
};

class Commands : public Automation, public ::testing::WithParamInterface<RunCase> {};

// Runs one row in a fresh fixture, so presses, widget values and the frame count carry nothing
// over from other rows.
TEST_P(Commands, Run) {
    EXPECT_EQ(Run(GetParam().script), GetParam().status) << error;
    // A passing row needs this check of its own, because the search below finds its empty text in
    // whatever error there is.
    if (GetParam().status == 0) {
        EXPECT_EQ(error, "");
    }
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    if (GetParam().check) GetParam().check(*this);
}

// The fixture has run one frame before the script starts, and a second is 60 frames, so the frame
// counts below are 1 plus the frames of the script. A timeout of 2 s ends at 1 + 120, and the
// default of 10 s at 1 + 600. A timeout of 0 still checks the condition once but runs no frame.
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
         // Three commands give two notices: the second "on" finds the toggle already on and
         // changes nothing.
         EXPECT_EQ(c.toggled, (std::vector<bool>{true, false}));
     }},
    {"ToggleWrongWidget", "toggle Canvas/Volume on", 1, "object 'Canvas/Volume' has no toggle",
     nullptr},
    // A widget that takes no input refuses the script as it refuses the player.
    {"ToggleNotInteractable", "toggle Canvas/Mute on", 1,
     "toggle 'Canvas/Mute' is not interactable",
     [](Automation& c) { EXPECT_FALSE(c.Widget<hr::Toggle>("Canvas/Mute").isOn()); }},
    {"ToggleDisabled", "toggle Canvas/Switch on", 1, "toggle 'Canvas/Switch' is not interactable",
     [](Automation& c) { EXPECT_FALSE(c.Widget<hr::Toggle>("Canvas/Switch").isOn()); }},
    {"SlideDisabled", "slide Canvas/Dial 0.5", 1, "slider 'Canvas/Dial' is not interactable",
     [](Automation& c) { EXPECT_EQ(c.Widget<hr::Slider>("Canvas/Dial").value(), 0.0f); }},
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
         // 1 frame from the fixture plus 0.5 s x 60 = 30 from the wait. The failing expectation
         // adds none.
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
         // Turning the network back on gives the local network kind of connection, not just
         // something other than NotReachable.
         EXPECT_EQ(hr::Device::InternetReachability(),
                   hr::NetworkReachability::ReachableViaLocalAreaNetwork);
     }},
    // A script stops when the game quits: on its last line that is a pass; earlier, the
    // lines left unrun fail the run, which names the last line that ran.
    {"QuitOnTheLastLine", "frames 1\nquit", 0, "", nullptr},
    {"QuitBeforeTheLastLine", "frames 1\nquit # now\n\nexpect scene Menu\nframes 1", 1,
     "script line 2 (quit) was the last to run: the game quit before line 4 (expect scene Menu)",
     [](Automation&) { EXPECT_EQ(hr::Time::FrameCount(), 2); }},
    {"ExpectValueOfAToggle", "toggle Canvas/Sound on\nexpect value Canvas/Sound on", 0, "",
     nullptr},
    {"ExpectValueOfAToggleFails", "expect value Canvas/Sound on", 1,
     "script line 1 (expect value Canvas/Sound on): toggle 'Canvas/Sound' is off", nullptr},
    {"ExpectValueOfAToggleAsANumber", "expect value Canvas/Sound 1", 1,
     "toggle 'Canvas/Sound' is off: expected on|off", nullptr},
    {"ExpectValueOfASlider", "slide Canvas/Volume 0.3\nexpect value Canvas/Volume 0.3", 0, "",
     nullptr},
    {"ExpectValueOfASliderFails", "slide Canvas/Volume 0.3\nexpect value Canvas/Volume 0.31", 1,
     "slider 'Canvas/Volume' is 0.3", nullptr},
    {"ExpectValueOfASliderAsOnOff", "expect value Canvas/Volume on", 1,
     "slider 'Canvas/Volume' is 0: expected a number", nullptr},
    {"ExpectValueWithoutWidget", "expect value Canvas/Title 1", 1,
     "object 'Canvas/Title' has no toggle or slider", nullptr},
    {"ExpectValueMissing", "expect value Canvas/Nope on", 1, "no object 'Canvas/Nope' in scene",
     nullptr},
    {"ExpectInteractable",
     "expect interactable Canvas/Play\nexpect interactable Sound\nexpect interactable Volume", 0,
     "", nullptr},
    {"ExpectInteractableLocked", "expect interactable Canvas/Locked", 1,
     "button 'Canvas/Locked' is not interactable", nullptr},
    {"ExpectInteractableDisabled", "expect interactable Canvas/Off", 1,
     "button 'Canvas/Off' is not interactable", nullptr},
    {"ExpectInteractableToggle", "expect interactable Canvas/Mute", 1,
     "toggle 'Canvas/Mute' is not interactable", nullptr},
    {"ExpectInteractableInactive", "expect interactable Canvas/Hidden", 1,
     "object 'Canvas/Hidden' is not active", nullptr},
    {"ExpectInteractableWithoutWidget", "expect interactable Canvas/Title", 1,
     "object 'Canvas/Title' has no button, toggle or slider", nullptr},
    // "expect new log" looks only at what came after the previous expectation line.
    {"ExpectNewLog", "click Play\nexpect new log Play pressed", 0, "", nullptr},
    {"ExpectNewLogAfterAnExpectation", "click Play\nexpect scene UI\nexpect new log Play pressed",
     1,
     "script line 3 (expect new log Play pressed): no log entry since the previous expectation "
     "contains 'Play pressed'",
     nullptr},
    {"ExpectNewLogSeesEachNewEntry",
     "click Play\nexpect new log Play pressed\nclick Play\nwait 1\nexpect new log Play pressed", 0,
     "", nullptr},
    {"ExpectNewLogOnce", "click Play\nexpect new log Play pressed\nexpect new log Play pressed", 1,
     "script line 3", nullptr},
    {"ExpectLogStillSeesOldEntries", "click Play\nexpect scene UI\nexpect log Play pressed", 0, "",
     nullptr},
    {"WaitUntilIsAnExpectation", "click Play\nwait until scene UI\nexpect new log Play pressed", 1,
     "script line 3", nullptr},
    // "wait until" checks before each frame and stops once the condition holds.
    {"WaitUntilHoldsAtOnce", "wait until scene UI", 0, "",
     [](Automation&) { EXPECT_EQ(hr::Time::FrameCount(), 1); }},
    {"WaitUntilActive", "wait until active Canvas/Later\nexpect text Later Later", 0, "",
     [](Automation&) {
         // The small allowance covers rounding in the sum of many frame lengths of 1/60 s.
         EXPECT_GE(hr::Time::GameTime(), 1.0 - 1e-9);
         // One and a half frames of slack give an upper bound of 1.025 s. A stop at 61/60 = 1.017
         // s passes, one at 62/60 = 1.033 s doesn't, and running on to the default timeout of 10 s
         // is far outside.
         EXPECT_LT(hr::Time::GameTime(), 1.0 + 1.5 / 60) << "the frame it held, not the timeout";
     }},
    {"WaitUntilLog", "wait until log Later shown timeout 1.5", 0, "", nullptr},
    {"WaitUntilNewLog", "click Play\nexpect scene UI\nwait until new log Play pressed timeout 1", 1,
     "script line 3 (wait until new log Play pressed timeout 1): no log entry since the previous "
     "expectation contains 'Play pressed' after waiting 1 s",
     nullptr},
    {"WaitUntilTimesOut", "wait until active Canvas/Panel timeout 2", 1,
     "script line 1 (wait until active Canvas/Panel timeout 2): object 'Canvas/Panel' is "
     "inactive after waiting 2 s",
     [](Automation&) { EXPECT_EQ(hr::Time::FrameCount(), 1 + 120); }},
    {"WaitUntilTimesOutAfterTenSeconds", "wait until scene Menu", 1,
     "scene is 'UI' after waiting 10 s",
     [](Automation&) { EXPECT_EQ(hr::Time::FrameCount(), 1 + 600); }},
    {"WaitUntilTimeoutZeroChecksOnce", "wait until value Canvas/Sound on timeout 0", 1,
     "toggle 'Canvas/Sound' is off after waiting 0 s",
     [](Automation&) { EXPECT_EQ(hr::Time::FrameCount(), 1); }},
    {"WaitUntilInteractable", "wait until interactable Canvas/Locked timeout 0.5", 1,
     "button 'Canvas/Locked' is not interactable after waiting 0.5 s", nullptr},
    {"WaitUntilMissingObject", "wait until active Canvas/Nope timeout 0.1", 1,
     "no object 'Canvas/Nope' in scene 'UI' after waiting 0.1 s", nullptr},
    {"TreeOfAMissingObject", "tree Canvas/Nope", 1, "no object 'Canvas/Nope' in scene 'UI'",
     nullptr},
    {"PauseAndResume", "app pause\nframes 2", 0, "",
     [](Automation& c) {
         // The script never resumes, so the pause must outlast it.
         EXPECT_TRUE(c.t.rt().ApplicationPaused());
         // 1/60 s is the fixture's own first frame. The two frames run while paused add nothing to
         // game time.
         EXPECT_NEAR(hr::Time::GameTime(), 1.0 / 60, 1e-9) << "game time stood still";
     }},
};

// The row names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Scripts, Commands, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

// "key back": the back key is held during the next frame.
TEST_F(Automation, KeyBack) {
    // Adds 1 for each frame in which the key reads as held, so the sum is a number of frames and
    // not just a yes or no.
    struct Reader : hr::Component {
        int held = 0;
        void Update() override { held += hr::Device::GetKey(hr::KeyCode::Escape); }
    };
    // Added before the script starts, so that it sees the frame in which the key goes down.
    Reader& r = t.rt().CreateObject("Reader").AddComponent<Reader>();
    EXPECT_EQ(Run("key back\nframes 3"), 0);
    // Three frames run and one counts: the key is let go again without a further command.
    EXPECT_EQ(r.held, 1);
}

// "app resume" after "app pause": components hear both, and frames go on.
TEST_F(Automation, PauseNoticesReachComponents) {
    // Writes one letter for each notice, so a missing, doubled or swapped notice changes the text.
    struct Listener : hr::Component {
        std::string heard;
        void OnApplicationPause(bool paused) override { heard += paused ? "P" : "R"; }
    };
    Listener& l = t.rt().CreateObject("L").AddComponent<Listener>();
    // A frame runs after each change, so notices that are only handed out with a frame would be
    // heard too.
    EXPECT_EQ(Run("app pause\nframes 1\napp resume\nframes 1"), 0);
    EXPECT_EQ(l.heard, "PR");
    EXPECT_FALSE(t.rt().ApplicationPaused());
}

TEST_F(Automation, DumpIsOneJsonLine) {
    // Set before the run, so that the dump has a scale other than the usual 1 to show.
    hr::Time::SetTimeScale(0.5);
    // Capture must start before the run and end before the checks, so that failure messages go to
    // the real output.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run("wait 1\nnetwork off\ndump"), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // Stops the test here on a mismatch, since parsing the text below only makes sense for a
    // single line. The count also catches other output mixed into the dump.
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    const nlohmann::json d = nlohmann::json::parse(out);
    // 1/60 s from the fixture's frame plus the 1 s waited is 1.01667, rounded to 1.017. Exact
    // comparison works because the parsed text and the literal give the same double.
    EXPECT_EQ(d.at("time").get<double>(), 1.017) << "milliseconds, as the log shows them";
    EXPECT_EQ(d.at("scene"), "UI");
    EXPECT_EQ(d.at("timeScale"), 0.5);
    EXPECT_EQ(d.at("paused"), false);
    EXPECT_EQ(d.at("reachability"), "NotReachable");
}

TEST_F(Automation, DumpPartsOfSubsystems) {
    // The function is called when the dump is made, and its value stands at the top level of the
    // object under the given key, beside the built-in ones.
    registry.AddDumpPart("coins", [] { return 120; });
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run("dump"), 0);
    EXPECT_EQ(nlohmann::json::parse(testing::internal::GetCapturedStdout()).at("coins"), 120);
}

// A command that throws fails its line with the exception's text.
TEST_F(Automation, ThrowingCommandFailsItsLine) {
    // The nullptr means that the command has no argument check. The lambda must spell out its
    // return type: with nothing but a throw in its body it would be deduced as void.
    registry.Add("boom", {nullptr,
                          [](hr::Runtime&, const hr::ScriptLine&) -> hr::CommandResult {
                              throw std::runtime_error("kaput");
                          },
                          "boom"});
    // The exception ends in the same status 1 and the same line prefix as an ordinary failure,
    // instead of leaving Run.
    EXPECT_EQ(Run("frames 1\nboom"), 1);
    EXPECT_EQ(error, "script line 2 (boom): kaput");
}

// The game quitting inside a wait stops the wait there.
TEST_F(Automation, QuitDuringAWaitNamesTheWait) {
    // The hook runs in every frame and quits in frame 10, well inside the wait, which would
    // otherwise end at 1 + 60 = 61.
    t.rt().AddHook(hr::FramePhase::Tweens, [](double) {
        if (hr::Time::FrameCount() == 10) hr::Device::Quit();
    });
    // The dump line is there to be left unrun: a quit counts as a failure only when lines remain.
    EXPECT_EQ(Run("wait 1\ndump"), 1);
    EXPECT_EQ(error.rfind("script line 1 (wait 1) was the last to run", 0), 0u) << error;
    // The frame that quits is the last one; the wait doesn't run out its second.
    EXPECT_EQ(hr::Time::FrameCount(), 10);
}

// Any registered expectation is a condition of "wait until", the game's own among them.
TEST_F(Automation, WaitUntilTakesEveryExpectation) {
    // The name must start with "expect": "wait until frame 30" is looked up as "expect frame 30".
    // The argument check sees the condition without its timeout, so one argument is right in both
    // forms.
    registry.Add("expect frame", {OneArgOf,
                                  [](hr::Runtime&, const hr::ScriptLine& l) {
                                      // Reading args[0] relies on OneArgOf, which has already
                                      // refused a line without exactly one argument.
                                      if (hr::Time::FrameCount() >= std::stoll(l.args[0]))
                                          return hr::CommandResult::Ok();
                                      // This text isn't only for the expect line: when a wait
                                      // times out, its last value is put into the error.
                                      return hr::CommandResult::Fail(
                                          "frame " + std::to_string(hr::Time::FrameCount()));
                                  },
                                  "expect frame N"});
    // The wait starts at frame 1 and stops as soon as 30 is reached, long before the default
    // timeout of 600 frames. The second line then holds without a further frame.
    EXPECT_EQ(Run("wait until frame 30\nexpect frame 30"), 0) << error;
    EXPECT_EQ(hr::Time::FrameCount(), 30);
    // A second run in the same fixture goes on from frame 30. Half a second adds 30 frames, so the
    // wait gives up at frame 60, short of 100.
    EXPECT_EQ(Run("wait until frame 100 timeout 0.5"), 1);
    EXPECT_EQ(error,
              "script line 1 (wait until frame 100 timeout 0.5): frame 60 after waiting 0.5 s");
}

// The game quitting stops the wait at once, with what it saw.
TEST_F(Automation, QuitDuringAWaitUntil) {
    t.rt().AddHook(hr::FramePhase::Tweens, [](double) {
        if (hr::Time::FrameCount() == 10) hr::Device::Quit();
    });
    // This is the last line, where a plain quit would pass. It fails here because the condition
    // never came to hold, and the wait reports that itself instead of the "last to run" message.
    EXPECT_EQ(Run("wait until scene Menu"), 1);
    EXPECT_EQ(error,
              "script line 1 (wait until scene Menu): the game quit while waiting: scene is 'UI'");
    EXPECT_EQ(hr::Time::FrameCount(), 10);
}

// "tree": one line an object, indented by level, with its own active flag, its widget's state and
// its text; outside text stays on its line and harmless to a terminal.
TEST_F(Automation, TreeShowsFlagsWidgetsAndTexts) {
    // A quote, a line break and a terminal control sequence, each of which would spoil the output
    // if printed raw.
    Widget<hr::Text>("Canvas/Title").text = "Say \"hi\"\n\x1b[2J";
    testing::internal::CaptureStdout();
    // The last command starts at an object deep in the tree. Label is then printed without indent
    // and marked as having an inactive parent, while under Canvas it has no mark, since its own
    // flag is on and Panel's line already shows the inactive one.
    EXPECT_EQ(Run("toggle Sound on\nslide Volume 0.25\ntree Canvas\ntree Canvas/Panel/Label"), 0)
        << error;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Canvas\n"
              "  Play [button]\n"
              "  Locked [button, not interactable]\n"
              "  Off [button, disabled]\n"
              "  Hidden (inactive) [button]\n"
              "  Sound [toggle on]\n"
              "  Volume [slider 0.25]\n"
              "  Title \"Say \\\"hi\\\"\\n\\x1b[2J\"\n"
              "  Panel (inactive)\n"
              "    Label \"Level 3 locked\"\n"
              "  Mute [toggle off, not interactable]\n"
              "  Later (inactive) \"Later\"\n"
              "  Switch [toggle off, disabled]\n"
              "  Dial [slider 0, disabled]\n"
              "Label (inactive parent) \"Level 3 locked\"\n");
}

// Without a PATH: the active scene's roots, then the surviving objects'.
TEST_F(Automation, TreeOfEveryScene) {
    // Marking Keeper to survive scene loads takes it out of the active scene's list, and its child
    // goes with it, so both belong to the second section.
    hr::GameObject& keeper = t.rt().CreateObject("Keeper");
    t.rt().DontDestroyOnLoad(keeper);
    keeper.CreateChild("Inside");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Run("tree"), 0) << error;
    const std::string out = testing::internal::GetCapturedStdout();
    // Roots are indented one level here, below the scene's heading, unlike a tree that starts from
    // a PATH.
    EXPECT_EQ(out.rfind("scene UI:\n  Canvas\n    Play [button]\n", 0), 0u) << out;
    EXPECT_NE(out.find("      Label \"Level 3 locked\"\n"), std::string::npos) << out;
    const size_t survivors = out.find("surviving objects:\n");
    // Must stop the test when the heading is missing, because substr with npos throws.
    ASSERT_NE(survivors, std::string::npos) << out;
    // Compares up to the end of the output, so an object listed after Inside would fail too.
    EXPECT_EQ(out.substr(survivors), "surviving objects:\n  Keeper\n    Inside\n");
}

}  // namespace
