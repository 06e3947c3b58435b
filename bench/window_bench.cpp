// The editor window on the offscreen platform, started on the demo game
// folder and then on the same folder with a menu of 1,000,000 pages and
// 1,000,000 buttons (LargeMenu.h), each action measured on both: a page
// choice (four previews) and a cell assignment (one preview, and its
// journal record), with and without the repaint that shows them; the
// thumbnails scrolled by a page and repainted; and the thumbnails'
// type-ahead, finding a caption a few hundred entries on, and finding none
// after looking at them all, with and without the repaint; an undo and a
// redo of the assignment, and a thumbnail dropped on a cell; the tooltips of
// a preview's cell, a thumbnail and a page, each made and shown; the
// assignment in the store with and without its journal record, beside a
// button's record set with its journal record; a button renamed at Enter,
// and a new button appended and undone. On the default menu only: composing
// one preview and handing it to its control, beside copying the bytes of
// its 36 icons; and the memory that a thousand steps of the undo history
// take (a counter, not a time).
//
// The worst case throughout: the first page of the default menu that has a
// parent (in the large menu, its last copy), with all 18 slots of that page
// and of its parent filled in every variant, each slot with a button of its
// own icon.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QRegion>
#include <QScrollBar>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "Application.h"
#include "BenchDemo.h"
#include "CommPanelButtons.h"
#include "FormMain.h"
#include "LargeMenu.h"
#include "PagePreview.h"
#include "PreviewLabel.h"

namespace {

constexpr int SlotsPerPage = CellCount * SlotCount;  // 18
constexpr int AmericanVariant = VariantIndex(TVariant::American);
constexpr int CentreCell = 4;

int WorstRow = -1;  // the row of the worst-case page in PageList

TCommPage& WorstPage() { return CommButtonMenu->Pages(WorstRow); }
int CentreButton() { return WorstPage().Cells[AmericanVariant][CentreCell][0]; }

// Fills the worst-case page (buttons 19..36) and its parent (buttons 1..18),
// every variant alike, and chooses it in the page list.
void PrepareWorstPage() {
  WorstRow = -1;
  for (int i = 0; i < CommButtonMenu->PageCount() && WorstRow < 0; ++i)
    if (CommButtonMenu->Pages(i).Parent != 0) WorstRow = i;
  if (WorstRow < 0 || CommButtonMenu->ButtonCount() < 2 * SlotsPerPage)
    throw std::runtime_error("the demo menu has no page with a parent, or too few buttons");
  // Its last copy: the large menu repeats the default menu's pages.
  const int copy = static_cast<int>(PageTableSize);
  WorstRow += (CommButtonMenu->PageCount() - 1 - WorstRow) / copy * copy;
  TCommPage* pages[] = {&CommButtonMenu->Pages(WorstPage().Parent - 1), &WorstPage()};
  for (int n = 0; n < 2 * SlotsPerPage; ++n) {
    if (!FrmMain->PngImageListAmer.Has(CommButtonMenu->Buttons(n).ImageIndex))
      throw std::runtime_error("a button of the worst case has no icon");
    for (int v = 0; v < VariantCount; ++v)
      pages[n / SlotsPerPage]->Cells[v][n % SlotsPerPage / SlotCount][n % SlotCount] = static_cast<std::int16_t>(n + 1);
  }
  FrmMain->PageList->setCurrentIndex(FrmMain->PageList->model()->index(WorstRow, 0));
  // The thumbnail of the button already in the centre cell: each release
  // puts it there again, so the page stays the worst case.
  FrmMain->ButtonListView->setCurrentIndex(
      FrmMain->ButtonListView->model()->index(WorstPage().Cells[AmericanVariant][CentreCell][0], 0));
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

void BM_PageListClickAndRepaint(benchmark::State& state) {
  for (auto _ : state) {
    FrmMain->PageListClick();
    RepaintPreviews({0, 1, 2, 3});
  }
}

// A left-button release over the centre cell of the American preview.
void BM_PageButtonsNatureMouseUp(benchmark::State& state) {
  TPreviewLabel* preview = FrmMain->PreviewImage(AmericanVariant);
  for (auto _ : state) FrmMain->PageButtonsNatureMouseUp(preview, Qt::LeftButton, 60, 60);
}

void BM_PageButtonsNatureMouseUpAndRepaint(benchmark::State& state) {
  TPreviewLabel* preview = FrmMain->PreviewImage(AmericanVariant);
  for (auto _ : state) {
    FrmMain->PageButtonsNatureMouseUp(preview, Qt::LeftButton, 60, 60);
    RepaintPreviews({AmericanVariant});
  }
}

// The same release, as one step of the undo history.
void AssignCentre() {
  FrmMain->PageButtonsNatureMouseUp(FrmMain->PreviewImage(AmericanVariant), Qt::LeftButton, 60, 60);
}

constexpr int HistoryRefill = 1000;

// An undo of the release: the step's slot put back, through the journal,
// and the preview redrawn. When the history is used up, a thousand steps
// more are made, untimed.
void BM_Undo(benchmark::State& state) {
  const TMenuSession& steps = MenuSession;
  for (auto _ : state) {
    if (!steps.CanUndo()) {
      state.PauseTiming();
      for (int i = 0; i < HistoryRefill; ++i) AssignCentre();
      state.ResumeTiming();
    }
    FrmMain->ActionUndoExecute();
  }
}

// A redo of it; steps to redo are made by untimed undos.
void BM_Redo(benchmark::State& state) {
  const TMenuSession& steps = MenuSession;
  for (auto _ : state) {
    if (!steps.CanRedo()) {
      state.PauseTiming();
      if (!steps.CanUndo())
        for (int i = 0; i < HistoryRefill; ++i) AssignCentre();
      for (int i = 0; i < HistoryRefill && steps.CanUndo(); ++i) FrmMain->ActionUndoExecute();
      state.ResumeTiming();
    }
    FrmMain->ActionRedoExecute();
  }
}

// The centre button on the "Buttons" tab, whose fields then edit it.
void ShowCentreButton() {
  FrmMain->ButtonList->setCurrentIndex(FrmMain->ButtonList->model()->index(CentreButton() - 1, 0));
}

// Record edits as the window makes them, each one step, journalled: the
// centre button renamed at Enter in ButtonName, two names in turn (its
// line, its thumbnail, and the four previews that show it drawn again); a
// copy of it appended ("New button") and taken away again by an undo; and,
// beside the assignment in the store with its journal record (EditCell),
// the button's record set in the store with its journal record alone
// (EditRecord).
void BM_ButtonNameExit(benchmark::State& state) {
  ShowCentreButton();
  const QString names[2] = {QStringLiteral("Renamed"), QStringLiteral("Named again")};
  int n = 0;
  for (auto _ : state) {
    FrmMain->ButtonName->setText(names[n ^= 1]);
    FrmMain->ButtonName->setModified(true);
    FrmMain->ButtonNameExit();
  }
}

void BM_NewButtonAndUndo(benchmark::State& state) {
  const TCommButton copy = CommButtonMenu->Buttons(CentreButton() - 1);
  for (auto _ : state) {
    MenuSession.Assign(TRecordEdit::Append(*CommButtonMenu, copy));
    FrmMain->ActionUndoExecute();
  }
}

void BM_EditRecord(benchmark::State& state) {
  TCommButton buttons[2] = {CommButtonMenu->Buttons(CentreButton() - 1), CommButtonMenu->Buttons(CentreButton() - 1)};
  buttons[1].TechReq ^= 1;
  int n = 0;
  for (auto _ : state) MenuSession.EditRecord(TRecordEdit::Set(CentreButton() - 1, buttons[n ^= 1]));
}

// The centre button's thumbnail dropped on the centre cell's left half.
void BM_PageButtonsNatureDragDrop(benchmark::State& state) {
  TPreviewLabel* preview = FrmMain->PreviewImage(AmericanVariant);
  for (auto _ : state) FrmMain->PageButtonsNatureDragDrop(preview, CentreButton(), 45, 60);
}

// A tooltip asked for as the toolkit asks, made and shown: of the cells
// of a preview, of the thumbnails and of the pages, two in turn so that
// each shows a new text.
void ToolTip(benchmark::State& state, QWidget* widget, QPoint first, QPoint second) {
  bool other = false;
  for (auto _ : state) {
    const QPoint at = (other = !other) ? first : second;
    QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &event);
  }
}

void BM_PreviewToolTip(benchmark::State& state) {
  ToolTip(state, FrmMain->PreviewImage(AmericanVariant), {60, 60}, {10, 10});
}

// Of the second and third entries, scrolled to.
void ListToolTip(benchmark::State& state, QAbstractItemView* list) {
  const QModelIndex first = list->model()->index(1, 0), second = list->model()->index(2, 0);
  list->scrollTo(first);
  ToolTip(state, list->viewport(), list->visualRect(first).center(), list->visualRect(second).center());
}

void BM_ThumbnailToolTip(benchmark::State& state) { ListToolTip(state, FrmMain->ButtonListView); }
void BM_PageToolTip(benchmark::State& state) { ListToolTip(state, FrmMain->PageList); }

// The heap that a thousand releases take, each a step of the history: the
// steps' own memory, as malloc counts it.
void BM_ThousandStepsMemory(benchmark::State& state) {
  for (auto _ : state) {
    AssignCentre();  // any steps to redo go first
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 1000; ++i) AssignCentre();
    state.counters["bytes_per_1000_steps"] = static_cast<double>(mallinfo2().uordblks - before);
  }
}

// The thumbnails scrolled down by a page and repainted, back to the top at
// the end.
void BM_ScrollThumbnailsByAPageAndRepaint(benchmark::State& state) {
  QAbstractItemView* view = FrmMain->ButtonListView;
  QScrollBar* bar = view->verticalScrollBar();
  for (auto _ : state) {
    if (bar->value() == bar->maximum())
      bar->setValue(0);
    else
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    view->viewport()->repaint();
  }
}

// The thumbnails' type-ahead as typing starts it: a search from the entry
// after the chosen one, which it then chooses and scrolls to. "Walk" is
// found within the next copy of the default menu's buttons; no caption
// starts with "Zq", so that search looks at every caption. Each search is a
// new one: an empty search first ends the one before, as a pause in the
// typing does (it chooses the next entry, a small part of the cost).
void TypeAhead(benchmark::State& state, const QString& text, bool repaint) {
  QAbstractItemView* view = FrmMain->ButtonListView;
  for (auto _ : state) {
    view->keyboardSearch({});
    view->keyboardSearch(text);
    if (repaint) view->viewport()->repaint();
  }
}

// The cell assignment in the store alone, as before the journal, and with
// its journal record (one write to the kernel, as every edit makes); and
// with the record flushed to the disk at once, which the editor does only a
// second after an edit.
void BM_SetCell(benchmark::State& state) {
  for (auto _ : state) TCommButtonMenu::SetCell(WorstPage(), AmericanVariant, CentreCell, 0, CentreButton());
}

void BM_EditCell(benchmark::State& state) {
  const TCellEdit edit{WorstRow, AmericanVariant, CentreCell, 0, CentreButton()};
  for (auto _ : state) MenuSession.EditCell(edit);
}

void BM_EditCellAndSyncJournal(benchmark::State& state) {
  const TCellEdit edit{WorstRow, AmericanVariant, CentreCell, 0, CentreButton()};
  for (auto _ : state) {
    MenuSession.EditCell(edit);
    MenuSession.SyncJournal();
  }
}

// Composing and handing over one preview, as each of the handlers above
// does per preview.
void BM_RenderPreview(benchmark::State& state) {
  for (auto _ : state) FrmMain->RenderPreview(WorstPage(), AmericanVariant);
}

// Composing alone, into a canvas of its own.
void BM_ComposePreview(benchmark::State& state) {
  static TPreviewImage canvas;
  const TPngImageList& list = FrmMain->ListForVariant(AmericanVariant);
  for (auto _ : state) {
    ComposePreview(canvas, *CommButtonMenu, WorstPage(), AmericanVariant, list);
    benchmark::ClobberMemory();
  }
}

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

// A game folder, and the window started there when a benchmark of its menu
// runs: the window of one menu at a time.
struct TMenuFolder {
  std::string Name;
  std::filesystem::path Dir;
};

void Use(const TMenuFolder& menu) {
  static const TMenuFolder* current = nullptr;
  if (current == &menu) return;
  if (FrmMain) {
    delete FrmMain;
    FrmMain = nullptr;
    MenuSession.Release();  // nothing is written into the folders
  }
  FrmMain = new TFrmMain;
  FrmMain->FormCreate(menu.Dir);
  FrmMain->show();
  // Until the window is idle: the type-ahead's keys are made then.
  QCoreApplication::processEvents(QEventLoop::AllEvents, 60'000);
  PrepareWorstPage();
  current = &menu;
}

// The actions, measured on the menu.
void Register(const TMenuFolder& menu, bool withPreview) {
  const auto add = [&](const std::string& name, std::function<void(benchmark::State&)> measure) {
    benchmark::RegisterBenchmark((name + "/" + menu.Name).c_str(), [&menu, measure](benchmark::State& state) {
      Use(menu);
      measure(state);
    })->Unit(benchmark::kMicrosecond);
  };
  add("BM_PageListClick", BM_PageListClick);
  add("BM_PageListClickAndRepaint", BM_PageListClickAndRepaint);
  add("BM_PageButtonsNatureMouseUp", BM_PageButtonsNatureMouseUp);
  add("BM_PageButtonsNatureMouseUpAndRepaint", BM_PageButtonsNatureMouseUpAndRepaint);
  add("BM_ScrollThumbnailsByAPageAndRepaint", BM_ScrollThumbnailsByAPageAndRepaint);
  add("BM_Undo", BM_Undo);
  add("BM_Redo", BM_Redo);
  add("BM_PageButtonsNatureDragDrop", BM_PageButtonsNatureDragDrop);
  add("BM_SetCell", BM_SetCell);
  add("BM_EditCell", BM_EditCell);
  add("BM_EditCellAndSyncJournal", BM_EditCellAndSyncJournal);
  add("BM_ButtonNameExit", BM_ButtonNameExit);
  add("BM_NewButtonAndUndo", BM_NewButtonAndUndo);
  add("BM_EditRecord", BM_EditRecord);
  add("BM_PreviewToolTip", BM_PreviewToolTip);
  add("BM_ThumbnailToolTip", BM_ThumbnailToolTip);
  add("BM_PageToolTip", BM_PageToolTip);
  for (const bool repaint : {false, true}) {
    const std::string suffix = repaint ? "AndRepaint" : "";
    add("BM_TypeAheadFound" + suffix, [repaint](benchmark::State& state) { TypeAhead(state, "Walk", repaint); });
    add("BM_TypeAheadNone" + suffix, [repaint](benchmark::State& state) { TypeAhead(state, "Zq", repaint); });
  }
  if (!withPreview) return;
  add("BM_RenderPreview", BM_RenderPreview);
  add("BM_ComposePreview", BM_ComposePreview);
  add("BM_Copy36Icons", BM_Copy36Icons);
  benchmark::RegisterBenchmark(("BM_ThousandStepsMemory/" + menu.Name).c_str(), [&menu](benchmark::State& state) {
    Use(menu);
    BM_ThousandStepsMemory(state);
  })->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The recovery journal of the edits goes to a state folder of its own.
  const test::TempDir state;
  setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  TApplication app(argc, argv);

  constexpr std::int32_t Large = 1'000'000;
  const test::TempDir large;
  std::filesystem::copy(Demo().Interface(), large / "interface", std::filesystem::copy_options::recursive);
  WriteLargeMenu(large.Path(), Large, Large);
  const TMenuFolder menus[] = {{"default", Demo().Dir()}, {std::to_string(Large), large.Path()}};
  Register(menus[0], true);
  Register(menus[1], false);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  delete FrmMain;
  FrmMain = nullptr;
  MenuSession.Release();
  return 0;
}
