// The lists' type-ahead over 1,000,000 names (TNameSearch), as the window
// holds them: the names of a store's 1,000,000 pages or 1,000,000 buttons,
// copies of the default menu's records. The worst search, for a text that
// no name starts with, so that it looks at every record, made as the first
// search is: with the keys all made (the window has been idle for a moment),
// half made and none made (typing at once after the window shows); beside
// it, what a first search cost when it made every key itself. And one slice
// of the idle time's work, the keys of TNameSearch::SliceNames names.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "BenchDemo.h"
#include "CommButtonMenu.h"
#include "NameSearch.h"

namespace {

constexpr int Large = 1'000'000;
const QString NoName = QStringLiteral("Zq");

// The store of 1,000,000 pages and as many buttons.
const TCommButtonMenu& Store() {
  static TCommButtonMenu store;
  if (store.PageCount() == Large) return store;
  TCommButtonMenu menu;
  menu.BuildDefault(Demo().Interface() / LayoutFileName);
  TRecords<TCommPage> pages(Large);
  TRecords<TCommButton> buttons(Large);
  for (int i = 0; i < Large; ++i) {
    pages[static_cast<std::size_t>(i)] = menu.Pages(i % menu.PageCount());
    buttons[static_cast<std::size_t>(i)] = menu.Buttons(i % menu.ButtonCount());
  }
  store.Assign(std::move(pages), std::move(buttons));
  return store;
}

// The search over the pages' names (argument 0) or the buttons' (1).
TNameSearch Names(const benchmark::State& state) {
  const TCommButtonMenu& store = Store();
  if (state.range(0) == 0) return TNameSearch([&store](int n) { return store.Pages(n).Name.Text(); });
  return TNameSearch([&store](int n) { return store.Buttons(n).Name.Text(); });
}

// Over the pages' names and the buttons', with the worst repetition beside
// the median when the run has repetitions.
void Records(benchmark::internal::Benchmark* b, benchmark::TimeUnit unit) {
  b->ArgNames({"buttons"})->Arg(0)->Arg(1)->Unit(unit)->ComputeStatistics("max", [](const std::vector<double>& times) {
    return *std::max_element(times.begin(), times.end());
  });
}
void Searches(benchmark::internal::Benchmark* b) { Records(b, benchmark::kMillisecond); }

// The first search with the keys of the first `keyedShare` of the names made.
void FirstSearch(benchmark::State& state, double keyedShare) {
  TNameSearch names = Names(state);
  names.Reset(Large);
  names.MakeKeys(static_cast<int>(Large * keyedShare));
  for (auto _ : state)
    if (names.Find(NoName, 0, Large) != -1) throw std::logic_error("a name starts with " + NoName.toStdString());
}

void BM_FirstSearchAllKeys(benchmark::State& state) { FirstSearch(state, 1.0); }
BENCHMARK(BM_FirstSearchAllKeys)->Apply(Searches);
void BM_FirstSearchHalfKeys(benchmark::State& state) { FirstSearch(state, 0.5); }
BENCHMARK(BM_FirstSearchHalfKeys)->Apply(Searches);
void BM_FirstSearchNoKeys(benchmark::State& state) { FirstSearch(state, 0.0); }
BENCHMARK(BM_FirstSearchNoKeys)->Apply(Searches);

// The first search as it was when it made every key first.
void BM_FirstSearchMakingAllKeys(benchmark::State& state) {
  TNameSearch names = Names(state);
  for (auto _ : state) {
    names.Reset(Large);
    names.MakeKeys(Large);
    if (names.Find(NoName, 0, Large) != -1) throw std::logic_error("a name starts with " + NoName.toStdString());
  }
}
BENCHMARK(BM_FirstSearchMakingAllKeys)->Apply(Searches);

// One idle slice, anywhere in the names: the keys made from the start again
// (the memory for them given back and taken anew) once all are.
void BM_IdleSlice(benchmark::State& state) {
  TNameSearch names = Names(state);
  names.Reset(Large);
  for (auto _ : state)
    if (names.MakeKeys(TNameSearch::SliceNames)) {
      state.PauseTiming();
      names.Reset(Large);
      state.ResumeTiming();
    }
  state.counters["names"] = TNameSearch::SliceNames;
}
BENCHMARK(BM_IdleSlice)->Apply([](benchmark::internal::Benchmark* b) { Records(b, benchmark::kMicrosecond); });

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The idle slices' timer needs the application's event loop, which never
  // runs here: each benchmark makes its keys itself.
  QCoreApplication app(argc, argv);
  Store();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
