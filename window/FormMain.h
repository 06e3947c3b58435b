// The editor's one window: the page list with the four previews of the chosen
// page, the thumbnail list of every button, and the button details.
#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "CommPanelButtons.h"
#include "FindBar.h"
#include "IconImage.h"
#include "IconPreload.h"
#include "MenuProblems.h"
#include "PageDialog.h"
#include "PagePreview.h"
#include "PanelTarget.h"
#include "ui_FormMain.h"

class QAbstractItemView;
class QAction;
class QComboBox;
class QDropEvent;
class QHelpEvent;
class QMenu;
class QPainter;
class QSpinBox;
class QTimer;
class TIconListModel;
class TMenuDifferences;
class TMenuListModel;
class TProblemListModel;
class TSidePanel;
class TUsesModel;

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
  // After every change of a record, those undone and redone too: the lists,
  // the previews and the "Buttons" tab where they show it, the caption, and
  // the journal flushed soon.
  void RecordChanged(const TRecordEdit& edit, const TRecordEdit& undo);
  // Brings the button into view: the "Buttons" tab, its line chosen in
  // ButtonList.
  void ShowButton(int button);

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
  // Ctrl+D: the cells that differ from the default menu outlined on the
  // previews and the pages that hold any marked in PageList, or no longer.
  void ActionDifferencesExecute();
  // The menus of a thumbnail, of a page's line and of a button's line on the
  // "Buttons" tab, opened with the right button at a position in the list's
  // viewport, or from the keyboard at the list's current entry: where the
  // button is used; what opens the page, and its restore from the default
  // menu, its rename, its parent and a new page; a new button. The edits
  // are not offered in a read-only run.
  void ButtonListViewContextPopup(QPoint At);
  void PageListContextPopup(QPoint At);
  void ButtonListContextPopup(QPoint At);
  void ActionWhereUsedExecute();
  void ActionWhatOpensExecute();
  // F8: the problems panel shown (the menu checked the first time), or
  // closed when it shows.
  void ActionProblemsExecute();
  // What a panel's line leads to: its page shown with the cell flashed on
  // its preview, or the button's thumbnail chosen.
  void ShowTarget(const TPanelTarget& target);
  // Ctrl+F: the find bar shown under the previews, its text in the
  // keyboard's focus; F3 and Shift+F3: the next hit and the one before, the
  // bar shown too.
  void ActionFindExecute();
  void ActionFindNextExecute();
  void ActionFindPreviousExecute();
  // A hit of the find bar: its page chosen in PageList, or its button in
  // ButtonListView.
  void FindBarHitChosen(TMenuFind::THit Hit);
  // Escape in the find bar: the bar hidden, the thumbnails given back their
  // place, the keyboard's focus given back.
  void FindBarCloseAsked();
  void ButtonListClick();
  // The "Buttons" tab's fields edit the button it shows, each edit one
  // step: the name typed into ButtonName, kept at Enter or when the field
  // loses the focus (a name that cannot be kept is refused, the reason
  // shown under the field); an entry picked in ButtonIcon; TechReq and
  // NextPage edited in the place of their labels (TFieldLabel).
  void ButtonNameExit();
  void ButtonIconChange(int Index);
  // The lists' menus' edits: the page of the menu in the page box; a new
  // page, empty, and a new button, a copy of the menu's; each appended, so
  // that no number changes, and then shown.
  void EditPage(TPageDialog::TField Field);
  void NewPage();
  void NewButton();
  void ButtonListViewItemSelectionChanged();
  void ButtonListViewItemImageDrawIsCustom(const QModelIndex& Item, bool& IsCustom) const;
  void ButtonListViewItemImageDraw(const QModelIndex& Item, QPainter& ACanvas, const QRect& RectArray) const;

  // Composes the page's preview of a variant and hands it to its control.
  void RenderPreview(const TCommPage& page, int variant);
  const TPngImageList& ListForVariant(int variant) const;
  TPreviewLabel* PreviewImage(int variant) const;

  // The side panels of the "Pages" tab, hidden until asked for: where a
  // button is used or what opens a page, and the menu's problems.
  TSidePanel* UsesPanel;
  TSidePanel* ProblemsPanel;
  // Under the previews, hidden until asked for.
  TFindBar* FindBar;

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
  // Whether the menu takes edits now: a store of a run that may change it,
  // no save under way, the session not ended.
  bool CanEdit() const;
  // The controls that edit offered, or not, as the run allows.
  void OfferEdits();
  // The "Buttons" tab's fields filled from the button, which they then
  // edit; no button: they edit nothing.
  void ShowButtonDetails(int button);
  // The previews of the page shown redrawn where they show the button
  // (number), in the page or its parent.
  void RenderPreviewsWith(int button);
  // The fields' editors, and the refusal of a name under ButtonName.
  void CreateFieldEditors();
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
  void CreatePanels();
  // A panel shown on the "Pages" tab; the uses panel with its new answer.
  void OpenPanel(TSidePanel* panel);
  void OpenUses();
  // The image count of each sheet, for the check of the buttons' images.
  std::vector<TSheetImages> SheetImages() const;
  void ClearSlots(int slot);  // -1: both
  // The chosen thumbnail's button (0 for "None") put into a slot of a cell
  // of the chosen page's variant, as a release, a key or the cell's menu
  // puts it; nothing without a page or a thumbnail chosen, or during a save.
  void PutChosenButton(int variant, int cell, int slot);
  // The default menu's numbers put back into the cell of the cell's menu,
  // or into every cell of the page of the page's menu, as one step.
  void RestoreCell();
  void RestorePage();
  // The previews outline the chosen page's differing cells while the
  // differences are shown, and none otherwise.
  void ShowOutlines();
  // ButtonListView, the find bar above it while the bar shows, and the side
  // area of the panels while one shows (the thumbnails and the bar giving up
  // their width to it), placed to follow the tab's size.
  void LayOutThumbnails();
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
  QAction* FRestoreCellAction = nullptr;
  TCellEdit FMenuCell;
  // The menus of a thumbnail and of a page's line, with the button number
  // and the page (0-based) they were opened on.
  QMenu* FThumbnailMenu = nullptr;
  QAction* FWhereUsedAction = nullptr;
  int FMenuButton = 0;
  QMenu* FPageMenu = nullptr;
  QAction* FWhatOpensAction = nullptr;
  QAction* FRestorePageAction = nullptr;
  int FMenuPage = 0;
  // The panels' lines, and the area that holds the panels.
  TUsesModel* FUsesLines;
  TProblemListModel* FProblemLines;
  QWidget* FSideArea = nullptr;
  // The session's menu compared with the default menu of its game folder,
  // built when first needed; and whether Ctrl+D shows the differences.
  std::unique_ptr<TMenuDifferences> FDifferences;
  bool FShowDifferences = false;
  // Where the thumbnails start when the find bar is hidden.
  int FThumbnailsTop;
  // What had the keyboard's focus when the find bar was shown.
  QPointer<QWidget> FFocusBeforeFind;
  // "none" and every page, for the editor of NextPage and the page box.
  TMenuListModel* FPageChoices;
  QSpinBox* FTechReqEditor = nullptr;
  QComboBox* FNextPageEditor = nullptr;
  QLabel* FNameRefusal = nullptr;
  // The page menu's edits (rename, parent, a new page: not in a read-only
  // run), and the button line's menu.
  QAction* FPageEditActions[3] = {};
  QAction* FPageEditSeparator = nullptr;
  QMenu* FButtonLineMenu = nullptr;
  // The button that the "Buttons" tab shows and edits; -1 for none.
  int FShownButton = -1;
};

// The single main window, created by the program entry.
extern TFrmMain* FrmMain;
// The folder of the executable; every path the program uses starts here.
extern std::filesystem::path AppDir;
