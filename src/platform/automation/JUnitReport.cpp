/*
 * Collects the outcome of each script line while a run goes on and turns it into a JUnit XML
 * document afterwards. Ran stores results under the line number; Xml then walks the script in
 * order, looks each line up and builds a list of cases, from which it counts the totals before
 * writing any markup. Xml therefore has to be called after the run, with the same script and with
 * the status and error the run ended with. Text from outside goes through XmlEscaped on its way
 * into the document.
 */
#include "platform/automation/JUnitReport.h"

#include <cstdio>

#include "platform/core/Log.h"

namespace hr {

namespace {

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", s);
    return text;
}

struct Case {
    std::string name;
    int line = 0;
    double seconds = 0;
    const char* outcome = nullptr;  // "failure", "error", "skipped" or null (passed)
    std::string message;            // the short reason
    std::string detail;             // the whole error line
};

}  // namespace

// Goes over the printable text once and writes to a separate string, so the ampersand of a
// reference it has just added is not escaped again.
std::string XmlEscaped(std::string_view text) {
    std::string out;
    const std::string printable = PrintableText(text);
    out.reserve(printable.size());
    for (size_t i = 0; i < printable.size(); ++i) {
        const char c = printable[i];
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            // A raw line break or tab in an attribute value is read back as a space by an XML
            // parser; a reference keeps it.
            case '\n':
                out += "&#10;";
                break;
            case '\t':
                out += "&#9;";
                break;
            default:
                // U+FFFE and U+FFFF are valid UTF-8 but no XML characters.
                if (printable.compare(i, 2, "\xef\xbf") == 0 && i + 2 < printable.size() &&
                    (printable[i + 2] == '\xbe' || printable[i + 2] == '\xbf')) {
                    out += printable[i + 2] == '\xbe' ? "\\ufffe" : "\\uffff";
                    // The character takes three bytes: two are skipped here and the third by the
                    // loop's own step.
                    i += 2;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

// A second result for the same line number replaces the first.
void JUnitReport::Ran(const ScriptLine& line, const CommandResult& result, double seconds) {
    ran_[line.number] = {result, seconds};
}

std::string JUnitReport::Xml(const Script& script, int status, const std::string& error) const {
    std::vector<Case> cases;
    bool failureShown = false;
    const ScriptLine* stoppedAt = nullptr;
    // A script that could not run at all (status 2) has only the case that says why.
    const std::vector<ScriptLine> none;
    // Both sides of the choice are const vectors, so nothing is copied and line refers into the
    // script itself. stoppedAt depends on that, as it keeps the address beyond one turn of the
    // loop.
    for (const ScriptLine& line : status == 2 ? none : script.lines) {
        const auto it = ran_.find(line.number);
        const bool failed = it != ran_.end() && !it->second.result.ok;
        // An ordinary command that passed, or was never reached, gets no case; one that failed
        // does, or the report would not show why the run ended.
        if (!IsExpectation(line) && !failed) continue;
        Case c;
        c.name = "line " + std::to_string(line.number) + ": " + line.text;
        c.line = line.number;
        // RunScript stops at the first failing line, so a line without a result comes after either
        // that line or a quit. With five expectations and a failure at the third, the report has
        // five cases: two passed, one failure, two skipped.
        if (it == ran_.end()) {
            c.outcome = "skipped";
            c.message = stoppedAt ? "not reached: the run stopped at line " +
                                        std::to_string(stoppedAt->number)
                                  : "not reached: the game quit before it";
        } else {
            c.seconds = it->second.seconds;
            if (failed) {
                c.outcome = "failure";
                c.message = it->second.result.message;
                c.detail = "script line " + std::to_string(line.number) + " (" + line.text +
                           "): " + c.message;
                failureShown = true;
                stoppedAt = &line;
            }
        }
        cases.push_back(std::move(c));
    }
    // A failing line already accounts for a nonzero status. Without one, the reason would be
    // missing from the report, so it is put in front of the skipped cases.
    if (status != 0 && !failureShown) {
        // The script did not parse or could not start (2), or the game quit early (1).
        Case c;
        c.name = status == 2 ? "script" : "run";
        c.outcome = status == 2 ? "error" : "failure";
        c.message = error;
        c.detail = error;
        cases.insert(cases.begin(), std::move(c));
    }

    int failures = 0, errors = 0, skipped = 0;
    double total = 0;
    for (const Case& c : cases) {
        // A passed case has a null outcome, and a std::string must not be built from null.
        const std::string o = c.outcome ? c.outcome : "";
        failures += o == "failure";
        errors += o == "error";
        skipped += o == "skipped";
        total += c.seconds;
    }
    const std::string suite = XmlEscaped(scriptName_);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string counts = " tests=\"" + std::to_string(cases.size()) + "\" failures=\"" +
                               std::to_string(failures) + "\" errors=\"" + std::to_string(errors) +
                               "\" skipped=\"" + std::to_string(skipped) + "\" time=\"" +
                               Seconds(total) + "\"";
    xml += "<testsuites name=\"haulroute\"" + counts + ">\n";
    xml += "  <testsuite name=\"" + suite + "\"" + counts + ">\n";
    for (const Case& c : cases) {
        xml += "    <testcase classname=\"" + suite + "\" name=\"" + XmlEscaped(c.name) + "\"";
        if (c.line > 0) xml += " file=\"" + suite + "\" line=\"" + std::to_string(c.line) + "\"";
        xml += " time=\"" + Seconds(c.seconds) + "\"";
        if (!c.outcome) {
            xml += "/>\n";
            continue;
        }
        xml += ">\n      <" + std::string(c.outcome) + " message=\"" + XmlEscaped(c.message) + "\"";
        // Skipped cases have no detail, so their element is closed at once.
        xml += c.detail.empty() ? "/>\n" : ">" + XmlEscaped(c.detail) + "</" + c.outcome + ">\n";
        xml += "    </testcase>\n";
    }
    xml += "  </testsuite>\n</testsuites>\n";
    return xml;
}

}  // namespace hr
