// Values every possible row of set-aside dice with FarkleGrid::getRowPoints:
// all 6^6 = 46,656 rows of six dice, and all rows of one to five dice. The
// die objects and the row are made once; each row only rewrites the faces of
// the dice already in it, so the figure is the cost of valuing a row.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Widgets.h"
#include "rules/DiceGo.h"
#include "rules/FarkleGrid.h"

namespace rb {
namespace {

using Faces = std::array<int8_t, 6>;

// Every ordered row of `n` dice, faces counted up in base 6.
std::vector<Faces> everyRow(int n) {
    std::vector<Faces> rows;
    Faces f{};
    f.fill(1);
    while (true) {
        rows.push_back(f);
        int i = 0;
        while (i < n && f[i] == 6) {
            f[i++] = 1;
        }
        if (i == n) {
            return rows;
        }
        ++f[i];
    }
}

// A grid over 36 cells and one row of `n` die objects in row 1.
class RowBench {
  public:
    explicit RowBench(int n) {
        auto& gridObj = engine.createObject("grid");
        auto& layout = gridObj.addComponent<LayoutGrid>();
        layout.columns = 6;
        layout.cellWidth = layout.cellHeight = 80;
        for (int i = 0; i < 36; ++i) {
            gridObj.createChild("cell" + std::to_string(i));
        }
        layout.reposition();
        grid = std::make_unique<FarkleGrid>(layout, engine.createObject("controller"));
        for (int i = 0; i < n; ++i) {
            auto& die = engine.createObject("die");
            records.push_back(&die.addComponent<DiceGo>());
            grid->mRow1.push_back(&die);
        }
    }

    // Sets the faces of the row's dice and values the row.
    int value(const Faces& faces) {
        for (size_t i = 0; i < records.size(); ++i) {
            records[i]->mValue = faces[i];
        }
        return grid->getRowPoints(1);
    }

    Engine engine;
    std::unique_ptr<FarkleGrid> grid;
    std::vector<DiceGo*> records;
};

// Discards log lines while it lives: a row of six dice writes one per call.
class QuietLog {
  public:
    QuietLog() : mPrevious(Log::setSink({})) {}
    ~QuietLog() { Log::setSink(std::move(mPrevious)); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

  private:
    Log::Sink mPrevious;
};

void reportPerRow(benchmark::State& state, int64_t rowsPerIteration) {
    state.SetItemsProcessed(state.iterations() * rowsPerIteration);
    state.counters["per_row"] =
        benchmark::Counter(static_cast<double>(state.iterations() * rowsPerIteration),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RowPointsSixDice(benchmark::State& state) {
    const std::vector<Faces> rows = everyRow(6);
    RowBench bench(6);
    QuietLog quiet;
    for (auto _ : state) {
        int64_t total = 0;
        for (const Faces& f : rows) {
            total += bench.value(f);
        }
        benchmark::DoNotOptimize(total);
    }
    reportPerRow(state, static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_RowPointsSixDice)->Unit(benchmark::kMillisecond);

// Rows of one to five dice take the basic value only and write no log line.
void BM_RowPointsOneToFiveDice(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<Faces> rows = everyRow(n);
    RowBench bench(n);
    for (auto _ : state) {
        int64_t total = 0;
        for (const Faces& f : rows) {
            total += bench.value(f);
        }
        benchmark::DoNotOptimize(total);
    }
    reportPerRow(state, static_cast<int64_t>(rows.size()));
}
BENCHMARK(BM_RowPointsOneToFiveDice)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rb

BENCHMARK_MAIN();
