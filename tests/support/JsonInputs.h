#pragma once
// JSON texts for the tests of every reader of outside JSON: the project's own table of hostile
// inputs, which always runs, and the public parsing corpus (JSONTestSuite) when it is found at
// HR_TESTDATA_DIR, a CMake cache variable.
#include <string>
#include <vector>

namespace hrtest {

/// One JSON text. Names follow the corpus: "y_" must parse, "n_" must be refused, "i_" may go
/// either way. `path` is the corpus file ("" for the project's own inputs).
struct CorpusFile {
    std::string name;
    std::string path;
    std::string text;
};

/// The project's own hostile inputs: truncations, wrong types, deep nesting, huge numbers,
/// bad UTF-8, NUL bytes.
const std::vector<CorpusFile>& HostileJson();
/// Every file of the public corpus, in name order; empty when it is missing.
std::vector<CorpusFile> ParsingCorpus();
/// HostileJson() followed by ParsingCorpus().
std::vector<CorpusFile> JsonInputs();
/// Ends a test that went through JsonInputs(): with the corpus there, expects `tried` (the
/// inputs the test went through) to exceed `atLeast`; without it, skips the test with one line
/// naming where the corpus was looked for, or that none was given (or fails, when the
/// environment sets HR_REQUIRE_TESTDATA, as CI does).
void ExpectCorpusCovered(int tried, int atLeast = 300);

}  // namespace hrtest
