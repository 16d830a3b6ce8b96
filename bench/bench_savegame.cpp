// Saving a record with 20 trucks: the whole file is rewritten on every save, on the main
// thread. Goal: under 1 ms without the disk flush.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/GameDataFileHandler.h"
#include "data/GameDataManager.h"
#include "platform/core/Runtime.h"

namespace {

// A runtime on a temporary data directory whose manager holds 20 trucks.
class SaveFixture {
  public:
    SaveFixture() {
        std::string dir = (std::filesystem::temp_directory_path() / "hrbench-XXXXXX").string();
        if (!::mkdtemp(dir.data())) std::abort();
        dir_ = dir;
        hr::RuntimeOptions options;
        options.dataDir = dir_;
        runtime_ = std::make_unique<hr::Runtime>(std::move(options));
        GameData& data = GameDataManager::Instance().gameData;
        data.coins = 123456;
        data.playersData.emplace();
        for (int i = 0; i < 20; ++i)
            data.playersData->push_back({"Truck " + std::to_string(i), i % 3 != 0});
        data.gameSettings.masterVolume = 0.7f;
    }
    ~SaveFixture() {
        runtime_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

  private:
    std::string dir_;
    std::unique_ptr<hr::Runtime> runtime_;
};

void BM_SaveProgressWithoutFlush(benchmark::State& state) {
    SaveFixture fixture;
    const GameData& data = GameDataManager::Instance().gameData;
    for (auto _ : state)
        GameDataFileHandler::LocalSaveGameData(data, /*flushToDisk=*/false);
}
BENCHMARK(BM_SaveProgressWithoutFlush)->Unit(benchmark::kMicrosecond);

void BM_SaveProgress(benchmark::State& state) {
    SaveFixture fixture;
    GameDataManager& manager = GameDataManager::Instance();
    for (auto _ : state)
        manager.SaveProgress();
}
BENCHMARK(BM_SaveProgress)->Unit(benchmark::kMicrosecond);

}  // namespace
