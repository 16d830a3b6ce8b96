// A headless run of 60 virtual seconds. Goal: under 50 ms of wall time for an empty scene;
// the whole program (with the game's first scene) is measured beside it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/core/Runtime.h"

namespace {

// The runtime alone: 3,600 frames of 1/60 s.
void BM_EmptySceneMinute(benchmark::State& state) {
    for (auto _ : state) {
        hr::RuntimeOptions o;
        hr::Runtime rt(std::move(o));
        rt.RegisterScene("Empty", [](hr::Scene&) {});
        rt.LoadScene(0);
        rt.RunSeconds(60);
        benchmark::DoNotOptimize(rt.clock().realTime);
    }
}
BENCHMARK(BM_EmptySceneMinute)->Unit(benchmark::kMillisecond);

// The whole program as `haulroute --headless --seconds 60` runs it: settings, the game's first
// scene (waiting at the consent dialog) and log lines, with standard error sent to /dev/null.
void BM_HeadlessCommandLine(benchmark::State& state) {
    char pattern[] = "/tmp/hrbench-XXXXXX";
    const std::string dataDir = ::mkdtemp(pattern) ? pattern : "/tmp";
    std::vector<std::string> args = {"haulroute", "--headless", "--seconds",
                                     "60",        "--data-dir", dataDir};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    const int savedErr = ::dup(2);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 2);
    int status = 0;
    for (auto _ : state)
        status |= hr::RunCommandLine(static_cast<int>(argv.size()), argv.data());
    ::dup2(savedErr, 2);
    ::close(devNull);
    ::close(savedErr);
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    if (status != 0) state.SkipWithError("the run failed");
}
BENCHMARK(BM_HeadlessCommandLine)->Unit(benchmark::kMillisecond);

}  // namespace
