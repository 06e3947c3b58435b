// The lists' type-ahead over 1,000,000 names (TNameSearch), as the window
// holds them: the names of a store's 1,000,000 pages or 1,000,000 buttons,
// copies of the default menu's records. The worst search, for a text that
// no name starts with, so that it looks at every record, made as the first
// search is: with the keys all made (the window has been idle for a moment),
// half made and none made (typing at once after the window shows); beside
// it, what a first search cost when it made every key itself. And one slice
// of the idle time's work, the keys of TNameSearch::SliceNames names.
//
// The find bar's search (TMenuFind) over the same store's 1,000,000 pages
// and 1,000,000 buttons together, which runs a slice of
// TMenuFind::SliceRecords names at a time in the event loop: one slice,
// the longest the window waits; and, slice after slice, the first hit of a
// text in a page's name and of one in buttons' names only (found past every
// page), no hit (every name looked at) and the hits of a text in most
// names.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchDemo.h"
#include "CommButtonMenu.h"
#include "LargeMenu.h"
#include "MenuFind.h"
#include "NameSearch.h"

namespace {

constexpr int Large = 1'000'000;
const QString NoName = QStringLiteral("Zq");

// The store of 1,000,000 pages and as many buttons.
const TCommButtonMenu& Store() {
  static TCommButtonMenu store;
  if (store.PageCount() == Large) return store;
  AssignLargeMenu(store, Demo().Dir(), Large, Large);
  return store;
}

// The search over the pages' names (argument 0) or the buttons' (1).
TNameSearch Names(const benchmark::State& state) {
  const TCommButtonMenu& store = Store();
  if (state.range(0) == 0) return TNameSearch([&store](int n) { return store.Pages(n).Name.Text(); });
  return TNameSearch([&store](int n) { return store.Buttons(n).Name.Text(); });
}

// The worst repetition beside the median when the run has repetitions.
benchmark::internal::Benchmark* Worst(benchmark::internal::Benchmark* b, benchmark::TimeUnit unit) {
  return b->Unit(unit)->ComputeStatistics(
      "max", [](const std::vector<double>& times) { return *std::max_element(times.begin(), times.end()); });
}

// Over the pages' names and the buttons'.
void Records(benchmark::internal::Benchmark* b, benchmark::TimeUnit unit) {
  Worst(b, unit)->ArgNames({"buttons"})->Arg(0)->Arg(1);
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

// The find bar's search, slice after slice, to its first hit or to its end.
void BM_Find(benchmark::State& state, const char* text, bool toEnd) {
  const TCommButtonMenu& store = Store();
  const QString wanted = QString::fromLatin1(text);
  TMenuFind find;
  int slices = 0;
  for (auto _ : state) {
    find.Start(store, wanted);
    slices = 1;
    while (!find.Scan(TMenuFind::SliceRecords) && (toEnd || !find.Current())) ++slices;
  }
  if (!toEnd && !find.Current()) throw std::logic_error(std::string("no name holds ") + text);
  state.counters["slices"] = slices;
  state.counters["hits"] = find.HitCount();
}
void Finds(benchmark::internal::Benchmark* b) { Worst(b, benchmark::kMillisecond); }
BENCHMARK_CAPTURE(BM_Find, first_hit_in_a_page, "soldier", false)->Apply(Finds);
BENCHMARK_CAPTURE(BM_Find, first_hit_past_the_pages, "standground", false)->Apply(Finds);
BENCHMARK_CAPTURE(BM_Find, no_hit, "Zq", true)->Apply(Finds);
BENCHMARK_CAPTURE(BM_Find, hits_in_most_names, "e", true)->Apply(Finds);

// One slice of the find bar's search, anywhere in the pages and buttons,
// for a text in no name.
void BM_FindSlice(benchmark::State& state) {
  const TCommButtonMenu& store = Store();
  TMenuFind find;
  find.Start(store, NoName);
  for (auto _ : state)
    if (find.Scan(TMenuFind::SliceRecords)) {
      state.PauseTiming();
      find.Start(store, NoName);
      state.ResumeTiming();
    }
  state.counters["names"] = TMenuFind::SliceRecords;
}
BENCHMARK(BM_FindSlice)->Apply([](benchmark::internal::Benchmark* b) { Worst(b, benchmark::kMicrosecond); });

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
