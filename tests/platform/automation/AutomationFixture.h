#pragma once
// The fixture of the automation tests: the core commands against a small UI scene.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/automation/Script.h"
#include "platform/device/Device.h"
#include "platform/ui/Widgets.h"
#include "support/TestRuntime.h"

namespace hrtest {

// Shows an inactive object, and says so in the log, once a second of game time has passed.
struct RevealAfterASecond : hr::Component {
    hr::GameObject* target = nullptr;
    void Update() override {
        if (target->activeSelf() || hr::Time::GameTime() < 1.0) return;
        target->SetActive(true);
        hr::Log::Info("Later shown");
    }
};

// "UI": a test command `quit` (the game quits) and Canvas with Play, Locked (not interactable), Off
// (disabled button), Hidden (inactive), Sound (toggle), Volume (slider), Title (text), an
// inactive Panel holding Label (text), Mute (toggle, not interactable), Later (text, inactive
// until a second has passed), Switch (disabled toggle) and Dial (disabled slider).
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
            canvas.CreateChild("Mute").AddComponent<hr::Toggle>().interactable = false;
            hr::GameObject& later = canvas.CreateChild("Later");
            later.AddComponent<hr::Text>().text = "Later";
            later.SetActive(false);
            canvas.AddComponent<RevealAfterASecond>().target = &later;
            canvas.CreateChild("Switch").AddComponent<hr::Toggle>().SetEnabled(false);
            canvas.CreateChild("Dial").AddComponent<hr::Slider>().SetEnabled(false);
        });
        t.rt().LoadScene("UI");
        t.RunFrames(1);
    }
    /// Parses and runs `text` as the command line does: 2 when it does not parse.
    int Run(const std::string& text) {
        std::istringstream in(text);
        script = {};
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
    hr::Script script;  ///< the script of the last Run
    std::string error;
    int presses = 0;
    std::vector<bool> toggled;
};

}  // namespace hrtest
