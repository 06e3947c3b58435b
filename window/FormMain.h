// The editor's one window: the page list with the four previews of the chosen
// page, the thumbnail list of every button, and the button details.
#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "CommPanelButtons.h"
#include "IconImage.h"
#include "IconPreload.h"
#include "PagePreview.h"
#include "ui_FormMain.h"

class QAbstractItemView;
class QAction;
class QDropEvent;
class QHelpEvent;
class QMenu;
class QPainter;
class QTimer;
class TIconListModel;
class TMenuListModel;

class TFrmMain : public QWidget, public Ui::FrmMain {
  Q_OBJECT

 public:
  explicit TFrmMain(QWidget* parent = nullptr);
  ~TFrmMain() override;

  // The start-up sequence, run once after the controls exist and before the
  // window is shown. appDir is the folder of the executable.
  void FormCreate(const std::filesystem::path& appDir);

  void FillButtonLists();
  void FillPageList();
  void LoadButtonIcons();

  // The window's caption: the program and its version, whether the run is
  // read-only, and (Qt's modified marker) whether it has unsaved edits.
  void UpdateCaption();
  // After every change of a cell, those undone and redone too: the preview,
  // when it shows the page, the caption, and the journal flushed soon.
  void CellChanged(const TCellEdit& edit);
  // Brings the page into view: the "Pages" tab, the page chosen in PageList.
  void ShowPage(int page);

  // Handlers.
  void PageListClick();
  void PageButtonsNatureMouseUp(TPreviewLabel* Sender, Qt::MouseButton Button, int X, int Y);
  // A cell of a preview chosen from the keyboard (TCellCursor), with the
  // slot that the key puts the chosen thumbnail into.
  void PageButtonsNatureCellChosen(TPreviewLabel* Sender, int Cell, int Slot);
  // A thumbnail (its button number) dragged over a preview, and dropped
  // there at a position in the preview's pixels: the left half of a cell
  // takes it into the first slot, the right half into the second.
  void PageButtonsNatureDragOver(TPreviewLabel* Sender, int Button, bool& Accept);
  void PageButtonsNatureDragDrop(TPreviewLabel* Sender, int Button, int X, int Y);
  // The tooltip of the cell under the pointer.
  void PageButtonsNatureToolTip(TPreviewLabel* Sender, const QHelpEvent& Event);
  // The menu of a cell, opened from the keyboard where the pointer rests, or
  // else at the cell that the keyboard is on.
  void PageButtonsNatureContextPopup(TPreviewLabel* Sender, QPoint At);
  // The keyboard's commands: undo, redo, save, the menu of a cell.
  void ActionUndoExecute();
  void ActionRedoExecute();
  void ActionSaveExecute();
  // Ctrl+O: a game folder chosen in a folder dialog, with the folders opened
  // last in its history, opened in place of the current one.
  void ActionOpenExecute();
  void ActionCellMenuExecute();
  void ButtonListClick();
  void ButtonListViewItemSelectionChanged();
  void ButtonListViewItemImageDrawIsCustom(const QModelIndex& Item, bool& IsCustom) const;
  void ButtonListViewItemImageDraw(const QModelIndex& Item, QPainter& ACanvas, const QRect& RectArray) const;

  // Composes the page's preview of a variant and hands it to its control.
  void RenderPreview(const TCommPage& page, int variant);
  const TPngImageList& ListForVariant(int variant) const;
  TPreviewLabel* PreviewImage(int variant) const;

  TPngImageList PngImageListAmer;
  TPngImageList PngImageListArab;
  TPngImageList PngImageListRus;
  // The session's end, as the exit ends it: its save, asking the user, a
  // copy named in a box and on standard error (ReportSessionEnd).
  void EndSession();
  // Called on the save's thread as each save begins; empty unless a test
  // holds a save there to see the window meanwhile.
  std::function<void()> SaveStarting;
  // Whether the window ended the last session (its close did); not when the
  // run ends otherwise (a signal).
  bool SessionEnded = false;
  // 1 once a session ended without its menu in its menu file.
  int EndStatus = 0;
  // Opens another game folder as a start-up does, the session ended first.
  void OpenGameFolder(const std::filesystem::path& appDir);
  // The sheets being cut ahead (main); LoadButtonIcons takes their images
  // when they are those of AppDir, and cuts the sheets itself otherwise.
  std::unique_ptr<TIconPreload> IconPreload;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Closing the window ends the session, asking what only the user can
  // answer.
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetCaption(QLabel* label, const QString& text);
  // The labels sized to their texts.
  void FitLabels();
  // Every control shows nothing of a menu, as the form gives it: before
  // another folder is opened.
  void ClearView();
  // The row of a list's selected entry; -1 when none is selected.
  static int SelectedRow(const QAbstractItemView* list);
  // The read-only notice or the offer of a journal's edits, after the load.
  void CheckMenuFile();
  void ConnectHandlers();
  void DecorateControls();
  // The actions of the keyboard's commands, and the cell's menu.
  void CreateActions();
  void AddAction(const QList<QKeySequence>& keys, void (TFrmMain::*handler)());
  void ClearSlots(int slot);  // -1: both
  // The chosen thumbnail's button (0 for "None") put into a slot of a cell
  // of the chosen page's variant, as a release, a key or the cell's menu
  // puts it; nothing without a page or a thumbnail chosen, or during a save.
  void PutChosenButton(int variant, int cell, int slot);
  // The button number of a thumbnail dragged from ButtonListView; -1 for
  // anything else (also from another program, whose menu is not this one).
  int DraggedThumbnail(const QDropEvent& event) const;
  // Runs save off the window's thread (TBackgroundSave): the window stays
  // live meanwhile but takes no edits (a click, a drop, a cell's menu, undo
  // and redo do nothing, nor another save or folder), and a close comes
  // after the save's end.
  TSaveOutcome SaveWhileLive(TSaveChoices& questions, const std::function<TSaveOutcome(TSaveChoices&)>& save);
  bool FSaving = false;
  bool FCloseAfterSave = false;

  TPreviewImage PreviewCanvas{};
  // The designed height of PageList and ButtonList.
  int FListHeight = 0;
  TIconListModel* FButtonIconModel;
  TMenuListModel* FPageLines;
  TMenuListModel* FButtonLines;
  TMenuListModel* FThumbnails;
  // Flushes the journal to the disk a moment after an edit.
  QTimer* FJournalSync;
  // The menu of a cell, and the cell it was opened on.
  QMenu* FCellMenu = nullptr;
  QAction* FPutActions[SlotCount] = {};
  QAction* FClearActions[3] = {};  // the first slot, the second, both
  TCellEdit FMenuCell;
};

// The single main window, created by the program entry.
extern TFrmMain* FrmMain;
// The folder of the executable; every path the program uses starts here.
extern std::filesystem::path AppDir;
