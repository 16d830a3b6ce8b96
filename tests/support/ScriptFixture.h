#pragma once
// A test runtime with the game installed and the core and world automation commands
// registered, for running script text in process.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/Game.h"
#include "platform/automation/Commands.h"
#include "platform/automation/Script.h"
#include "support/TestRuntime.h"

namespace hrtest {

class ScriptFixture : public ::testing::Test {
  protected:
    TestRuntime t;
    hr::CommandRegistry registry;

    void SetUp() override {
        InstallGame(t.rt());
        hr::AddCoreCommands(registry, t.log());
        hr::AddWorldCommands(registry);
    }
    /// Runs `text` as a script; "" when it passed, otherwise what failed ("parse: ..." when it
    /// did not parse).
    std::string Run(const std::string& text) {
        std::istringstream in(text);
        hr::Script script;
        std::string error;
        if (!hr::ParseScript(in, registry, script, error)) return "parse: " + error;
        return hr::RunScript(t.rt(), registry, script, error) == 0 ? "" : error;
    }
};

}  // namespace hrtest
