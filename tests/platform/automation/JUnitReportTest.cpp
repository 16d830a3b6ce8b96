// The JUnit report of a script's expectations: which lines become test cases, with what
// outcome and message, and text that always makes well-formed XML.
#include "platform/automation/JUnitReport.h"

#include <gtest/gtest.h>

#include "AutomationFixture.h"

namespace {

// One row of the escaping table. The text is a C string, so a NUL byte can't be among the inputs;
// the name only labels a failure.
struct EscapeCase {
    const char* name;
    const char* text;
    const char* xml;
};

// Markup becomes entities. Line feeds and tabs become character references, because an XML parser
// turns raw ones inside an attribute into spaces. Control bytes, a carriage return, broken UTF-8
// and the noncharacters become visible backslash text instead: the ESC byte reads \x1b, and the
// lone lead byte c3, which lacks its second byte, reads \xc3.
TEST(JUnitReport, EscapesEverythingXmlCannotHold) {
    const EscapeCase cases[] = {
        {"markup", "<a href=\"x\">&'</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&apos;&lt;/a&gt;"},
        {"line breaks and tabs", "one\ntwo\tthree", "one&#10;two&#9;three"},
        {"terminal controls", "\x1b[2J\x01\r", "\\x1b[2J\\x01\\x0d"},
        {"bad UTF-8", "\xff\xc3", "\\xff\\xc3"},
        {"no XML characters", "\xef\xbf\xbe\xef\xbf\xbf", "\\ufffe\\uffff"},
        {"plain UTF-8 stays", "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x9a\x9a",
         "Gr\xc3\xbc\xc3\x9f \xe2\x82\xac \xf0\x9f\x9a\x9a"},
    };
    for (const EscapeCase& c : cases)
        EXPECT_EQ(hr::XmlEscaped(c.text), c.xml) << c.name;
}

// The automation fixture, its report hearing every line.
class Report : public hrtest::Automation {
  protected:
    // The lambda holds a pointer to this fixture. The report member is initialised before this
    // body runs, and the registry comes from the base class, so both exist when the observer is
    // added.
    Report() {
        registry.ObserveLines([this](const hr::ScriptLine& l, const hr::CommandResult& r,
                                     double s) { report.Ran(l, r, s); });
    }
    // The report's test cases (the lines inside the suite) after running `text`.
    std::string Cases(const std::string& text, int wantStatus) {
        // Run leaves the parsed script and the error text in the fixture. Xml needs the script as
        // well as the lines it heard, since lines never reached are reported too.
        const int status = Run(text);
        EXPECT_EQ(status, wantStatus) << error;
        const std::string xml = report.Xml(script, status, error);
        // Cuts out what lies between the suite's opening tag and its closing line. The space in
        // the search text keeps it from matching the outer testsuites tag. With no cases the two
        // positions meet and the result is empty, which is what the NoExpectations row expects.
        const size_t from = xml.find('\n', xml.find("<testsuite ")) + 1;
        return xml.substr(from, xml.find("  </testsuite>") - from);
    }

    hr::JUnitReport report{"s.hrs"};
};

// Every expectation is a case with its line; lines past the failing one are skipped; other
// commands are cases only when they fail.
TEST_F(Report, OneCasePerExpectation) {
    EXPECT_EQ(Cases("wait 0.5\nexpect scene UI\n# comment\nwait until active Canvas timeout 1\n"
                    "expect scene <Menu>\nclick Canvas\nexpect active Canvas\n",
                    1),
              "    <testcase classname=\"s.hrs\" name=\"line 2: expect scene UI\" file=\"s.hrs\" "
              "line=\"2\" time=\"0.000\"/>\n"
              "    <testcase classname=\"s.hrs\" name=\"line 4: wait until active Canvas timeout "
              "1\" file=\"s.hrs\" line=\"4\" time=\"0.000\"/>\n"
              "    <testcase classname=\"s.hrs\" name=\"line 5: expect scene &lt;Menu&gt;\" "
              "file=\"s.hrs\" line=\"5\" time=\"0.000\">\n"
              "      <failure message=\"scene is &apos;UI&apos;\">script line 5 (expect scene "
              "&lt;Menu&gt;): scene is &apos;UI&apos;</failure>\n"
              "    </testcase>\n"
              "    <testcase classname=\"s.hrs\" name=\"line 7: expect active Canvas\" "
              "file=\"s.hrs\" line=\"7\" time=\"0.000\">\n"
              "      <skipped message=\"not reached: the run stopped at line 5\"/>\n"
              "    </testcase>\n");
}

struct OutcomeCase {
    const char* name;
    const char* script;
    int status;
    const char* cases;  // the report's cases, times left out
};

class Outcomes : public Report, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(Outcomes, Cases) {
    std::string cases = Cases(GetParam().script, GetParam().status);
    // Removes each time attribute, closing quote included. The 7 is the length of the searched
    // text, so the second find starts inside the value: for a value of 0.500, 7 + 5 + 1 = 13
    // characters go.
    for (size_t at; (at = cases.find(" time=\"")) != std::string::npos;)
        cases.erase(at, cases.find('"', at + 7) + 1 - at);
    EXPECT_EQ(cases, GetParam().cases);
}

// A failing command gets a case although it is no expectation. When the game quits early no line
// has failed, so the failure sits in a case of its own named "run". A script that doesn't parse
// gives one error case named "script" and nothing for its good first line, as no line ran.
INSTANTIATE_TEST_SUITE_P(
    Runs, Outcomes,
    ::testing::Values(
        // A wait's case takes the virtual seconds it waited.
        OutcomeCase{"WaitUntilTimesOut", "wait until scene Menu timeout 0.5", 1,
                    "    <testcase classname=\"s.hrs\" name=\"line 1: wait until scene Menu "
                    "timeout 0.5\" file=\"s.hrs\" line=\"1\">\n"
                    "      <failure message=\"scene is &apos;UI&apos; after waiting 0.5 s\">script "
                    "line 1 (wait until scene Menu timeout 0.5): scene is &apos;UI&apos; after "
                    "waiting 0.5 s</failure>\n"
                    "    </testcase>\n"},
        OutcomeCase{"FailingCommand", "click Canvas/Nope\nexpect scene UI", 1,
                    "    <testcase classname=\"s.hrs\" name=\"line 1: click Canvas/Nope\" "
                    "file=\"s.hrs\" line=\"1\">\n"
                    "      <failure message=\"no object &apos;Canvas/Nope&apos; in scene "
                    "&apos;UI&apos;\">script line 1 (click Canvas/Nope): no object "
                    "&apos;Canvas/Nope&apos; in scene &apos;UI&apos;</failure>\n"
                    "    </testcase>\n"
                    "    <testcase classname=\"s.hrs\" name=\"line 2: expect scene UI\" "
                    "file=\"s.hrs\" line=\"2\">\n"
                    "      <skipped message=\"not reached: the run stopped at line 1\"/>\n"
                    "    </testcase>\n"},
        OutcomeCase{"QuitEarly", "quit\nexpect scene UI", 1,
                    "    <testcase classname=\"s.hrs\" name=\"run\">\n"
                    "      <failure message=\"script line 1 (quit) was the last to run: the game "
                    "quit before line 2 (expect scene UI)\">script line 1 (quit) was the last to "
                    "run: the game quit before line 2 (expect scene UI)</failure>\n"
                    "    </testcase>\n"
                    "    <testcase classname=\"s.hrs\" name=\"line 2: expect scene UI\" "
                    "file=\"s.hrs\" line=\"2\">\n"
                    "      <skipped message=\"not reached: the game quit before it\"/>\n"
                    "    </testcase>\n"},
        OutcomeCase{
            "DoesNotParse", "expect scene UI\nfly", 2,
            "    <testcase classname=\"s.hrs\" name=\"script\">\n"
            "      <error message=\"script line 2: unknown command &apos;fly&apos;\">script "
            "line 2: unknown command &apos;fly&apos;</error>\n"
            "    </testcase>\n"},
        OutcomeCase{"NoExpectations", "wait 1", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The suite counts its cases by outcome; the virtual seconds of each case add up.
TEST_F(Report, SuiteCounts) {
    Cases("expect scene UI\nwait until scene Menu timeout 1.5\nexpect scene UI\nexpect scene UI",
          1);
    // Xml was already called inside Cases; asking again must give the same counts. The empty error
    // adds no case, because the failure was heard with its line.
    const std::string xml = report.Xml(script, 1, "");
    // Searching backwards from position 0 can only match at the very start, so this is a test of
    // the prefix.
    EXPECT_EQ(
        xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"haulroute\" "
                  "tests=\"4\" failures=\"1\" errors=\"0\" skipped=\"2\" time=\"1.500\">\n"
                  "  <testsuite name=\"s.hrs\" tests=\"4\" failures=\"1\" errors=\"0\" "
                  "skipped=\"2\" time=\"1.500\">\n",
                  0),
        0u)
        << xml;
    EXPECT_TRUE(xml.ends_with("    </testcase>\n  </testsuite>\n</testsuites>\n")) << xml;
}

}  // namespace
