// The problems panel's lines (TProblemListModel) over 1,000,000 pages and
// 1,000,000 buttons, copies of the default menu's records: sound, or with a
// problem on every page (1,000,000 lines). Measured: the lines following an
// edit (a cell of the middle page set to a value that names no button, and
// back: a line inserted, then removed, each told to the panel's list view),
// one idle slice of the first check, and the text of a line in the middle,
// which the view asks for each line it shows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <stdexcept>

#include "BenchDemo.h"
#include "CommButtonMenu.h"
#include "LargeMenu.h"
#include "ProblemListModel.h"
#include "SidePanel.h"

namespace {

constexpr int Large = 1'000'000;

// The store of 1,000,000 pages and as many buttons; with a problem on every
// page (its Name's length byte above 50) when damaged.
TCommButtonMenu& Store(bool damaged) {
  static TCommButtonMenu stores[2];
  TCommButtonMenu& store = stores[damaged];
  if (store.PageCount() == Large) return store;
  AssignLargeMenu(store, Demo().Dir(), Large, Large);
  if (damaged)
    for (int i = 0; i < Large; ++i) store.Pages(i).Name.Length = TShortString::Capacity + 1;
  return store;
}

const std::vector<TSheetImages> Sheets = {{"Amer", 300}, {"Arab", 300}, {"Rus", 300}};

// The lines of the store's problems, the first check run to its end, shown
// in a panel's list.
struct TCheckedLines {
  explicit TCheckedLines(const TCommButtonMenu& store) : Lines(nullptr), Panel(&Lines) {
    Lines.Check(store, Sheets);
    while (Lines.Checking()) QCoreApplication::processEvents();
  }
  TProblemListModel Lines;
  TSidePanel Panel;
};

void Problems(benchmark::internal::Benchmark* b) { b->ArgNames({"damaged"})->Arg(0)->Arg(1); }

void BM_LinesAfterAnEdit(benchmark::State& state) {
  TCommButtonMenu& store = Store(state.range(0) != 0);
  TCheckedLines checked(store);
  state.counters["lines"] = checked.Lines.rowCount();
  const int page = Large / 2;
  const std::int16_t values[2] = {store.Pages(page).Cells[0][8][1], -1};
  int edit = 0;
  for (auto _ : state) {
    store.Pages(page).Cells[0][8][1] = values[++edit % 2];
    checked.Lines.PageChanged(page);
  }
  store.Pages(page).Cells[0][8][1] = values[0];
}
BENCHMARK(BM_LinesAfterAnEdit)->Apply(Problems)->Unit(benchmark::kMicrosecond);

// The first slice of the first check, the check started anew each time.
void BM_FirstCheckSlice(benchmark::State& state) {
  const TCommButtonMenu& store = Store(state.range(0) != 0);
  TProblemListModel lines(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    lines.Check(store, Sheets);
    state.ResumeTiming();
    QCoreApplication::processEvents();  // runs the slice, and nothing else is pending
  }
}
BENCHMARK(BM_FirstCheckSlice)->Apply(Problems)->Unit(benchmark::kMillisecond);

void BM_LineText(benchmark::State& state) {
  TCheckedLines checked(Store(state.range(0) != 0));
  const int rows = checked.Lines.rowCount();
  const QModelIndex middle = checked.Lines.index(rows / 2);
  for (auto _ : state) benchmark::DoNotOptimize(checked.Lines.data(middle, Qt::DisplayRole));
}
BENCHMARK(BM_LineText)->Arg(1)->ArgNames({"damaged"})->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
