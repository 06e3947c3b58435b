// The editor window on the offscreen platform, started on the demo game
// folder: a page choice (four previews) and a cell assignment (one preview,
// and its journal record), with and without the repaint that shows them;
// the assignment in the store with and without its journal record; and
// composing one preview and handing it to its control, beside copying the
// bytes of its 36 icons.
//
// The worst case throughout: the first page of the default menu that has a
// parent, with all 18 slots of that page and of its parent filled in every
// variant, each slot with a button of its own icon.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QListWidget>
#include <QRegion>
#include <cstring>
#include <stdexcept>

#include "Application.h"
#include "BenchDemo.h"
#include "CommPanelButtons.h"
#include "FormMain.h"
#include "PagePreview.h"
#include "PreviewLabel.h"

namespace {

constexpr int SlotsPerPage = CellCount * SlotCount;  // 18
constexpr int AmericanVariant = 1;
constexpr int CentreCell = 4;

int WorstRow = -1;  // the row of the worst-case page in PageList

TCommPage& WorstPage() { return CommButtonMenu->Pages(WorstRow); }
int CentreButton() { return WorstPage().Cells[AmericanVariant][CentreCell][0]; }

// Fills the worst-case page (buttons 19..36) and its parent (buttons 1..18),
// every variant alike, and chooses it in the page list.
void PrepareWorstPage() {
  for (int i = 0; i < CommButtonMenu->PageCount() && WorstRow < 0; ++i)
    if (CommButtonMenu->Pages(i).Parent != 0) WorstRow = i;
  if (WorstRow < 0 || CommButtonMenu->ButtonCount() < 2 * SlotsPerPage)
    throw std::runtime_error("the demo menu has no page with a parent, or too few buttons");
  TCommPage* pages[] = {&CommButtonMenu->Pages(WorstPage().Parent - 1), &WorstPage()};
  for (int n = 0; n < 2 * SlotsPerPage; ++n) {
    if (!FrmMain->PngImageListAmer.Has(CommButtonMenu->Buttons(n).ImageIndex))
      throw std::runtime_error("a button of the worst case has no icon");
    for (int v = 0; v < VariantCount; ++v)
      pages[n / SlotsPerPage]->Cells[v][n % SlotsPerPage / SlotCount][n % SlotCount] = static_cast<std::int16_t>(n + 1);
  }
  FrmMain->PageList->setCurrentRow(WorstRow);
  // The thumbnail of the button already in the centre cell: each release
  // puts it there again, so the page stays the worst case.
  FrmMain->ButtonListView->setCurrentRow(WorstPage().Cells[AmericanVariant][CentreCell][0]);
}

// The part of the window under the previews, repainted at once, as the next
// frame would repaint it.
void RepaintPreviews(std::initializer_list<int> variants) {
  QRegion region;
  for (int v : variants) {
    const TPreviewLabel* preview = FrmMain->PreviewImage(v);
    region += QRect(preview->mapTo(FrmMain, QPoint(0, 0)), preview->size());
  }
  FrmMain->repaint(region);
}

void BM_PageListClick(benchmark::State& state) {
  for (auto _ : state) FrmMain->PageListClick();
}
BENCHMARK(BM_PageListClick)->Unit(benchmark::kMicrosecond);

void BM_PageListClickAndRepaint(benchmark::State& state) {
  for (auto _ : state) {
    FrmMain->PageListClick();
    RepaintPreviews({0, 1, 2, 3});
  }
}
BENCHMARK(BM_PageListClickAndRepaint)->Unit(benchmark::kMicrosecond);

// A left-button release over the centre cell of the American preview.
void BM_PageButtonsNatureMouseUp(benchmark::State& state) {
  TPreviewLabel* preview = FrmMain->PreviewImage(AmericanVariant);
  for (auto _ : state) FrmMain->PageButtonsNatureMouseUp(preview, Qt::LeftButton, 60, 60);
}
BENCHMARK(BM_PageButtonsNatureMouseUp)->Unit(benchmark::kMicrosecond);

void BM_PageButtonsNatureMouseUpAndRepaint(benchmark::State& state) {
  TPreviewLabel* preview = FrmMain->PreviewImage(AmericanVariant);
  for (auto _ : state) {
    FrmMain->PageButtonsNatureMouseUp(preview, Qt::LeftButton, 60, 60);
    RepaintPreviews({AmericanVariant});
  }
}
BENCHMARK(BM_PageButtonsNatureMouseUpAndRepaint)->Unit(benchmark::kMicrosecond);

// The cell assignment in the store alone, as before the journal, and with
// its journal record (one write to the kernel, as every edit makes); and
// with the record flushed to the disk at once, which the editor does only a
// second after an edit.
void BM_SetCell(benchmark::State& state) {
  for (auto _ : state) TCommButtonMenu::SetCell(WorstPage(), AmericanVariant, CentreCell, 0, CentreButton());
}
BENCHMARK(BM_SetCell);

void BM_EditCell(benchmark::State& state) {
  const TCellEdit edit{WorstRow, AmericanVariant, CentreCell, 0, CentreButton()};
  for (auto _ : state) EditCell(edit);
}
BENCHMARK(BM_EditCell);

void BM_EditCellAndSyncJournal(benchmark::State& state) {
  const TCellEdit edit{WorstRow, AmericanVariant, CentreCell, 0, CentreButton()};
  for (auto _ : state) {
    EditCell(edit);
    SyncJournal();
  }
}
BENCHMARK(BM_EditCellAndSyncJournal)->Unit(benchmark::kMicrosecond);

// Composing and handing over one preview, as each of the handlers above
// does per preview.
void BM_RenderPreview(benchmark::State& state) {
  for (auto _ : state) FrmMain->RenderPreview(WorstPage(), AmericanVariant);
}
BENCHMARK(BM_RenderPreview);

// Composing alone, into a canvas of its own.
void BM_ComposePreview(benchmark::State& state) {
  static TPreviewImage canvas;
  const TPngImageList& list = FrmMain->ListForVariant(AmericanVariant);
  for (auto _ : state) {
    ComposePreview(canvas, *CommButtonMenu, WorstPage(), AmericanVariant, list);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComposePreview);

// The bytes of the 36 icons of the worst case, copied one after the other.
void BM_Copy36Icons(benchmark::State& state) {
  static TIconImage copies[2 * SlotsPerPage];
  const TPngImageList& list = FrmMain->ListForVariant(AmericanVariant);
  const TIconImage* icons[2 * SlotsPerPage];
  for (int n = 0; n < 2 * SlotsPerPage; ++n) icons[n] = &list.Image(CommButtonMenu->Buttons(n).ImageIndex);
  for (auto _ : state) {
    for (int n = 0; n < 2 * SlotsPerPage; ++n) std::memcpy(&copies[n], icons[n], sizeof(TIconImage));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Copy36Icons);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The recovery journal of the edits goes to a state folder of its own.
  const test::TempDir state;
  setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  TApplication app(argc, argv);
  FrmMain = new TFrmMain;
  FrmMain->FormCreate(Demo().Dir());
  FrmMain->show();
  QCoreApplication::processEvents();
  PrepareWorstPage();

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  delete FrmMain;
  FrmMain = nullptr;
  DoneCommButtons();  // saves into the temporary demo folder, removed at exit
  return 0;
}
