/*
 * Runs the editor's main window: it shows the store's pages and buttons in lists and previews, and
 * turns clicks, drops, menu entries and field editors into edits handed to MenuSession.Assign. The
 * session reports back through the hooks set in the constructor, and CellChanged and RecordChanged
 * then bring the models, previews, panels and caption up to date. Rows count from 0 while the
 * numbers stored in cells and parents count from 1, with 0 for none, so many calls add or take
 * away one. FSaving is set while a save runs with the window alive, and editing handlers test it,
 * directly or through CanEdit. Opening another folder ends the session, clears the view, releases
 * the store and then runs FormCreate again.
 */
#include "FormMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QHelpEvent>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <utility>

#include "AnsiText.h"
#include "Application.h"
#include "Artwork.h"
#include "BackgroundSave.h"
#include "ButtonThumbnailDelegate.h"
#include "CellCursor.h"
#include "FitRect.h"
#include "IconListModel.h"
#include "IconSheet.h"
#include "ImageConversion.h"
#include "Interruption.h"
#include "MenuDifferences.h"
#include "MenuListModel.h"
#include "MenuQuestions.h"
#include "MouseUpRouter.h"
#include "ProblemListModel.h"
#include "ProgramEntry.h"
#include "QtPath.h"
#include "RecentFolders.h"
#include "SidePanel.h"
#include "StartGeometry.h"
#include "ToolTips.h"
#include "UsesModel.h"

TFrmMain* FrmMain = nullptr;
std::filesystem::path AppDir;

namespace {

// ButtonListView follows the tab's size, keeping these distances to the
// tab's right and bottom edges.
constexpr int ButtonListViewRightMargin = 13;
constexpr int ButtonListViewBottomMargin = 13;
// The side area of the panels lies right of the previews and under the
// page's id, this far from them and from the thumbnail list.
constexpr int SideAreaGap = 8;
// The room between the find bar and the thumbnails under it.
constexpr int FindBarGap = 4;

// How long after an edit the journal is flushed to the disk.
constexpr int JournalSyncDelayMs = 1000;

// A name as the text of a menu's entry: "&" is no mnemonic.
QString EntryText(QString text) { return text.replace('&', QStringLiteral("&&")); }

// The centre of a list's current entry, brought into view, in its
// viewport's pixels.
QPoint CurrentEntryCentre(QAbstractItemView* list) {
  // Scrolled first, because visualRect gives the place under the present scroll position: asked
  // before, it would name a point that the scrolling then moves.
  list->scrollTo(list->currentIndex());
  return list->visualRect(list->currentIndex()).center();
}

// The name a new page gets.
constexpr char NewPageName[] = "New page";

// Whether two records of a page have the same cells.
bool SameCells(const TCommPage& a, const TCommPage& b) { return std::memcmp(a.Cells, b.Cells, sizeof a.Cells) == 0; }

// Whether a slot of the page's variant holds the button (number).
bool Holds(const TCommPage& page, int variant, int button) {
  // The button is given by its number, as cells hold it: the record at index 4 is looked for as 5.
  // A 0 would match an empty slot.
  for (int cell = 0; cell < CellCount; ++cell)
    for (int slot = 0; slot < SlotCount; ++slot)
      if (page.Cells[variant][cell][slot] == button) return true;
  return false;
}

}  // namespace

TFrmMain::TFrmMain(QWidget* parent)
    : QWidget(parent),
      FButtonIconModel(new TIconListModel(PngImageListAmer, this)),
      FPageLines(new TMenuListModel(TMenuListModel::TKind::Pages, this)),
      FButtonLines(new TMenuListModel(TMenuListModel::TKind::ButtonLines, this)),
      FThumbnails(new TMenuListModel(TMenuListModel::TKind::Thumbnails, this)),
      FJournalSync(new QTimer(this)),
      FUsesLines(new TUsesModel(this)),
      FProblemLines(new TProblemListModel(this)),
      FPageChoices(new TMenuListModel(TMenuListModel::TKind::PageChoices, this)) {
  setupUi(this);
  // The designed height, kept before anything is resized: the event filter adds the form's growth
  // to it each time, so that repeated resizing does not add up.
  FListHeight = PageList->height();
  FindBar = new TFindBar(TabSheet1);
  FindBar->hide();
  // The list's designed top. LayOutThumbnails starts from it each time, so that opening and
  // closing the find bar does not push the list further down.
  FThumbnailsTop = ButtonListView->y();
  PageList->setModel(FPageLines);
  ButtonList->setModel(FButtonLines);
  ButtonListView->setModel(FThumbnails);
  FJournalSync->setSingleShot(true);
  FJournalSync->setInterval(JournalSyncDelayMs);
  connect(FJournalSync, &QTimer::timeout, this, [] { MenuSession.SyncJournal(); });
  MenuSession.CellChanged = [this](const TCellEdit& edit) { CellChanged(edit); };
  MenuSession.ShowPage = [this](int page) { ShowPage(page); };
  MenuSession.RecordChanged = [this](const TRecordEdit& edit, const TRecordEdit& undo) { RecordChanged(edit, undo); };
  MenuSession.ShowButton = [this](int button) { ShowButton(button); };
  // The order matters. DecorateControls installs the event filter, whose resize branch lays out
  // the side area and its panels, so these must exist by then. It also makes the label
  // FNameRefusal, which ConnectHandlers connects to.
  CreatePanels();
  DecorateControls();
  ConnectHandlers();
  CreateActions();
}

TFrmMain::~TFrmMain() {
  // The session's hooks capture this window. Left in place, an edit or an undo made after the
  // window is gone would call into a destroyed object.
  MenuSession.CellChanged = nullptr;
  MenuSession.ShowPage = nullptr;
  MenuSession.RecordChanged = nullptr;
  MenuSession.ShowButton = nullptr;
  // The field that loses the focus as the window goes keeps nothing.
  disconnect(ButtonName, nullptr, this, nullptr);
}

void TFrmMain::DecorateControls() {
  setWindowIcon(ProgramIcon());
  // First shown at the centre of the screen, as large as designed where the
  // screen holds that. On a smaller screen it fills what the screen has, its
  // frame too, and the form's content scrolls in it.
  const QRect start = StartGeometry(size(), screen()->availableGeometry());
  // StartGeometry gives back the designed size where the screen can hold it. Another size means
  // the form was cut down, and the window is then maximized.
  const bool fits = start.size() == size();
  resize(start.size());
  move(start.topLeft());
  if (!fits) setWindowState(Qt::WindowMaximized);
  FitLabels();
  QList<int> headingStops;
  // Measured from the label's own left edge, since the stops lie within the label: a panel at x =
  // 300 over a label at x = 20 gives the stop 280.
  for (const QWidget* panel : {Panel1, Panel2, Panel3, Panel4}) headingStops.append(panel->x() - Label3->x());
  Label3->SetWordStops(headingStops);

  Image4->setPixmap(Backdrop(Image4->size(), BackdropStyle::Nature));
  Image5->setPixmap(Backdrop(Image5->size(), BackdropStyle::American));
  Image15->setPixmap(Backdrop(Image15->size(), BackdropStyle::Arabian));
  Image25->setPixmap(Image4->pixmap());  // the Russian panel shares the Nature backdrop
  // raise() puts a preview above its siblings, so that a backdrop of the same parent does not
  // cover it.
  for (QLabel* preview : {PageButtonsNature, PageButtonsAmer, PageButtonsArab, PageButtonsRus}) preview->raise();

  const QIcon up = Glyph(GlyphShape::Up), down = Glyph(GlyphShape::Down);
  PngSpeedButton1->setIcon(up);
  PngSpeedButton3->setIcon(up);
  PngSpeedButton2->setIcon(down);
  PngSpeedButton4->setIcon(down);

  ButtonIcon->setModel(FButtonIconModel);
  // Styles that open a drop-down list as a menu over the box (Fusion among
  // them) show as many entries as the screen holds; this makes the picker
  // drop down its 8 entries below the box.
  ButtonIcon->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  ButtonIcon->setItemDelegate(new TIconEntryDelegate(ButtonIcon));
  QPalette iconPalette = ButtonIcon->palette();
  for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
    iconPalette.setColor(role, QColor(0, 40, 0));
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
    iconPalette.setColor(role, Qt::white);
  ButtonIcon->setPalette(iconPalette);
  // The drop-down list is a widget of its own with its own palette, so the dark colours are given
  // to it as well as to the box.
  ButtonIcon->view()->setPalette(iconPalette);
  // A scroll bar in the window's colours, to be seen beside the dark list.
  ButtonIcon->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  ButtonIcon->view()->verticalScrollBar()->setPalette(palette());

  QPalette listPalette = ButtonListView->palette();
  listPalette.setColor(QPalette::Window, QColor(233, 233, 233));
  listPalette.setBrush(QPalette::Base, QBrush(ThumbnailBackground()));
  ButtonListView->setPalette(listPalette);
  ButtonListView->setItemDelegate(new TButtonThumbnailDelegate(
      ButtonListView,
      [this](const QModelIndex& item, bool& isCustom) { ButtonListViewItemImageDrawIsCustom(item, isCustom); },
      [this](const QModelIndex& item, QPainter& canvas, const QRect& rect) {
        ButtonListViewItemImageDraw(item, canvas, rect);
      }));
  ButtonListView->SetGridSize(TButtonThumbnailDelegate::CellSize);
  CreateFieldEditors();
  // The tabs are watched for their resizing, which places the lists, the find bar and the side
  // area. The previews below are watched for focus, tool tips and drags.
  TabSheet1->installEventFilter(this);
  TabSheet2->installEventFilter(this);
  for (TPreviewLabel* preview : {PageButtonsNature, PageButtonsAmer, PageButtonsArab, PageButtonsRus})
    preview->installEventFilter(this);
  // The arrow keys browse the pages at once.
  PageList->setFocus();
}

void TFrmMain::ConnectHandlers() {
  TApplication& app = *Application();
  // The views must have their models by now: setModel gives a view a new selection model, and a
  // connection made to the one before would no longer hear the user's choices. The constructor
  // sets the models first for this reason.
  connect(PageList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          app.Handler(this, &TFrmMain::PageListClick));
  connect(ButtonList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          app.Handler(this, &TFrmMain::ButtonListClick));
  connect(ButtonListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          app.Handler(this, &TFrmMain::ButtonListViewItemSelectionChanged));
  connect(FindBar, &TFindBar::HitChosen, this, app.Handler(this, &TFrmMain::FindBarHitChosen));
  connect(FindBar, &TFindBar::CloseAsked, this, app.Handler(this, &TFrmMain::FindBarCloseAsked));
  new TMouseUpRouter(*this);  // owned by the window
  for (TPreviewLabel* preview : {PageButtonsNature, PageButtonsAmer, PageButtonsArab, PageButtonsRus})
    connect(preview, &TPreviewLabel::MouseUp, this, app.Handler(this, &TFrmMain::PageButtonsNatureMouseUp));
  auto* cursor = new TCellCursor({PageButtonsNature, PageButtonsAmer, PageButtonsArab, PageButtonsRus}, this);
  connect(cursor, &TCellCursor::Chosen, this, app.Handler(this, &TFrmMain::PageButtonsNatureCellChosen));
  for (QAbstractItemView* list :
       {static_cast<QAbstractItemView*>(ButtonListView), static_cast<QAbstractItemView*>(PageList),
        static_cast<QAbstractItemView*>(ButtonList)})
    list->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ButtonListView, &QWidget::customContextMenuRequested, this,
          app.Handler(this, &TFrmMain::ButtonListViewContextPopup));
  connect(PageList, &QWidget::customContextMenuRequested, this, app.Handler(this, &TFrmMain::PageListContextPopup));
  connect(ButtonList, &QWidget::customContextMenuRequested, this, app.Handler(this, &TFrmMain::ButtonListContextPopup));
  // editingFinished comes with Enter and also when the field loses the focus, so one name can be
  // reported twice. ButtonNameExit copes with this by clearing the field's modified mark.
  connect(ButtonName, &QLineEdit::editingFinished, this, app.Handler(this, &TFrmMain::ButtonNameExit));
  // textEdited comes from the user's typing and not from setText. The refusal therefore stays in
  // sight when ButtonNameExit puts the old name back, and goes at the next key typed.
  connect(ButtonName, &QLineEdit::textEdited, FNameRefusal, &QLabel::hide);
  // activated is sent for the user's choice alone. With currentIndexChanged, ShowButtonDetails
  // would make an edit merely by showing another button.
  connect(ButtonIcon, &QComboBox::activated, this, app.Handler(this, &TFrmMain::ButtonIconChange));
}

void TFrmMain::CreateFieldEditors() {
  // Each editor takes its label's place while editing: a sibling of it,
  // wide enough for its values.
  FTechReqEditor = new QSpinBox(TabSheet2);
  // The whole range of the record's 16-bit field, so that the cast made when the value is kept
  // loses nothing.
  FTechReqEditor->setRange(0, 65535);
  FTechReqEditor->resize(80, ButtonName->height());
  FNextPageEditor = new QComboBox(TabSheet2);
  // A million pages are listed without measuring each.
  FNextPageEditor->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  if (auto* list = qobject_cast<QListView*>(FNextPageEditor->view())) list->setUniformItemSizes(true);
  FNextPageEditor->setModel(FPageChoices);
  FNextPageEditor->resize(ComboBox1->width(), ComboBox1->height());
  // The first function fills the editor and answers whether editing may begin, and the second
  // keeps the value. Both ask CanEdit, because a save may have started or the session ended while
  // the editor stood open.
  Label4->SetEditor(
      FTechReqEditor,
      [this] {
        if (!CanEdit() || FShownButton < 0) return false;
        FTechReqEditor->setValue(CommButtonMenu->Buttons(FShownButton).TechReq);
        return true;
      },
      [this] {
        Application()->Guarded([this] {
          if (!CanEdit() || FShownButton < 0) return;
          // A number still being typed may not yet be the spin box's value. interpretText takes it
          // in, so that value() below does not give the number before it.
          FTechReqEditor->interpretText();
          // The record is copied, one field of the copy is changed, and the whole copy goes to the
          // session. Writing into the store directly would pass by the undo history and the
          // journal.
          TCommButton b = CommButtonMenu->Buttons(FShownButton);
          b.TechReq = static_cast<std::uint16_t>(FTechReqEditor->value());
          MenuSession.Assign(TRecordEdit::Set(FShownButton, b));
        });
      });
  Label8->SetEditor(
      FNextPageEditor,
      [this] {
        if (!CanEdit() || FShownButton < 0) return false;
        const int next = CommButtonMenu->Buttons(FShownButton).NextPage;
        // The row is the stored value itself: 7 chooses row 7. A value past the list's end chooses
        // nothing, and keeping the editor then makes no edit, so that such a value survives being
        // looked at.
        FNextPageEditor->setCurrentIndex(next < FNextPageEditor->count() ? next : -1);
        return true;
      },
      [this] {
        Application()->Guarded([this] {
          if (!CanEdit() || FShownButton < 0 || FNextPageEditor->currentIndex() < 0) return;
          TCommButton b = CommButtonMenu->Buttons(FShownButton);
          b.NextPage = static_cast<std::uint16_t>(FNextPageEditor->currentIndex());
          MenuSession.Assign(TRecordEdit::Set(FShownButton, b));
        });
      });

  // Under the name field, over what lies there, while it shows.
  FNameRefusal = new QLabel(TabSheet2);
  FNameRefusal->setObjectName(QStringLiteral("ButtonNameRefusal"));
  FNameRefusal->setFrameShape(QFrame::Box);
  FNameRefusal->setAutoFillBackground(true);
  FNameRefusal->setBackgroundRole(QPalette::ToolTipBase);
  FNameRefusal->setForegroundRole(QPalette::ToolTipText);
  FNameRefusal->move(ButtonName->x(), ButtonName->geometry().bottom() + 1);
  FNameRefusal->hide();
}

void TFrmMain::CreateActions() {
  QList<QKeySequence> redo = QKeySequence::keyBindings(QKeySequence::Redo);
  const QKeySequence ctrlY(Qt::CTRL | Qt::Key_Y);
  // Ctrl+Y redoes also where the platform's own keys for it are others. The test keeps it from
  // being listed twice where it is among them.
  if (!redo.contains(ctrlY)) redo.append(ctrlY);
  AddAction(QKeySequence::keyBindings(QKeySequence::Undo), &TFrmMain::ActionUndoExecute);
  AddAction(redo, &TFrmMain::ActionRedoExecute);
  AddAction(QKeySequence::keyBindings(QKeySequence::Save), &TFrmMain::ActionSaveExecute);
  AddAction(QKeySequence::keyBindings(QKeySequence::Open), &TFrmMain::ActionOpenExecute);
  AddAction({QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}, &TFrmMain::ActionCellMenuExecute);
  AddAction({QKeySequence(Qt::CTRL | Qt::Key_D)}, &TFrmMain::ActionDifferencesExecute);
  AddAction({QKeySequence(Qt::Key_F8)}, &TFrmMain::ActionProblemsExecute);
  AddAction(QKeySequence::keyBindings(QKeySequence::Find), &TFrmMain::ActionFindExecute);
  AddAction({QKeySequence(Qt::Key_F3)}, &TFrmMain::ActionFindNextExecute);
  AddAction({QKeySequence(Qt::SHIFT | Qt::Key_F3)}, &TFrmMain::ActionFindPreviousExecute);

  FCellMenu = new QMenu(this);
  // The menu is built once and used for every cell. Its entries capture the slot alone and read
  // FMenuCell when triggered, so PageButtonsNatureContextPopup must set that before the menu
  // opens.
  for (int slot = 0; slot < SlotCount; ++slot) {
    FPutActions[slot] = FCellMenu->addAction(QString());
    connect(FPutActions[slot], &QAction::triggered, this, [this, slot] {
      Application()->Guarded([&] { PutChosenButton(FMenuCell.Variant, FMenuCell.Cell, slot); });
    });
  }
  FCellMenu->addSeparator();
  const char* const clear[] = {"Clear the first slot", "Clear the second slot", "Clear the cell"};
  for (int i = 0; i < 3; ++i) {
    FClearActions[i] = FCellMenu->addAction(QString::fromLatin1(clear[i]));
    // The entries 0 and 1 clear the slot of the same number. Entry 2 gives -1, which ClearSlots
    // takes as the whole cell.
    const int slot = i < SlotCount ? i : -1;
    connect(FClearActions[i], &QAction::triggered, this,
            [this, slot] { Application()->Guarded([&] { ClearSlots(slot); }); });
  }
  FRestoreCellAction = FCellMenu->addAction(QStringLiteral("Restore the default cell"));
  connect(FRestoreCellAction, &QAction::triggered, this, Application()->Handler(this, &TFrmMain::RestoreCell));

  FThumbnailMenu = new QMenu(this);
  FWhereUsedAction = FThumbnailMenu->addAction(QString());
  connect(FWhereUsedAction, &QAction::triggered, this, Application()->Handler(this, &TFrmMain::ActionWhereUsedExecute));
  FPageMenu = new QMenu(this);
  FWhatOpensAction = FPageMenu->addAction(QString());
  connect(FWhatOpensAction, &QAction::triggered, this, Application()->Handler(this, &TFrmMain::ActionWhatOpensExecute));
  FRestorePageAction = FPageMenu->addAction(QStringLiteral("Restore the default page"));
  connect(FRestorePageAction, &QAction::triggered, this, Application()->Handler(this, &TFrmMain::RestorePage));

  // The edits of a page and the new records.
  const auto entry = [this](QMenu* menu, const char* text, auto&& handler) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    connect(action, &QAction::triggered, this, [handler] { Application()->Guarded(handler); });
    return action;
  };
  FPageEditSeparator = FPageMenu->addSeparator();
  FPageEditActions[0] = entry(FPageMenu, "&Rename\u2026", [this] { EditPage(TPageDialog::TField::Name); });
  FPageEditActions[1] = entry(FPageMenu, "Set the &parent\u2026", [this] { EditPage(TPageDialog::TField::Parent); });
  FPageEditActions[2] = entry(FPageMenu, "&New page", [this] { NewPage(); });
  FButtonLineMenu = new QMenu(this);
  entry(FButtonLineMenu, "&New button, a copy of this one", [this] { NewButton(); });
}

void TFrmMain::CreatePanels() {
  FSideArea = new QWidget(TabSheet1);
  auto* layout = new QVBoxLayout(FSideArea);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(SideAreaGap);
  UsesPanel = new TSidePanel(FUsesLines, FSideArea);
  ProblemsPanel = new TSidePanel(FProblemLines, FSideArea);
  ProblemsPanel->SetHeading(QStringLiteral("Problems"));
  // Pairs each panel with the function that turns a row of its list into the place to show, so
  // that both panels share one set of connections.
  const std::pair<TSidePanel*, std::function<TPanelTarget(int)>> panels[] = {
      {UsesPanel, [this](int row) { return FUsesLines->Target(row); }},
      {ProblemsPanel, [this](int row) { return FProblemLines->Target(row); }},
  };
  for (const auto& [panel, target] : panels) {
    layout->addWidget(panel);
    // target is captured by value: the array it comes from ends with this function, long before a
    // row is chosen.
    connect(panel, &TSidePanel::Chosen, this,
            [this, target](int row) { Application()->Guarded([&] { ShowTarget(target(row)); }); });
    connect(panel, &TSidePanel::ShownOrHidden, this, &TFrmMain::LayOutThumbnails);
  }
  // The check reports its changes as they come, and the panel's status follows the model's summary
  // without being asked for.
  connect(FProblemLines, &TProblemListModel::Changed, this,
          [this] { ProblemsPanel->SetStatus(FProblemLines->Summary()); });
  // Hidden until a panel opens. LayOutThumbnails decides from then on whether the area shows.
  FSideArea->hide();
}

void TFrmMain::AddAction(const QList<QKeySequence>& keys, void (TFrmMain::*handler)()) {
  auto* action = new QAction(this);
  action->setShortcuts(keys);
  connect(action, &QAction::triggered, this, Application()->Handler(this, handler));
  // The action has to belong to a widget for its shortcuts to work. Added to the window, they are
  // heard while any of its controls has the focus.
  addAction(action);
}

// The tabs' events are only listened to and go on to the base class. Of the previews' events, tool
// tips and drags end here with true, while a focus change is passed on with false.
bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TabSheet1 && event->type() == QEvent::Resize) LayOutThumbnails();
  // The lists at the left grow as much as the form grows past its designed
  // height.
  if ((watched == TabSheet1 || watched == TabSheet2) && event->type() == QEvent::Resize) {
    // The tab control's minimum height stands for the designed one. With a minimum of 500 and a
    // height of 620, both lists become 120 pixels taller than FListHeight.
    const int grown = PageControl1->height() - PageControl1->minimumHeight();
    PageList->resize(PageList->width(), FListHeight + grown);
    ButtonList->resize(ButtonList->width(), FListHeight + grown);
  }
  auto* preview = qobject_cast<TPreviewLabel*>(watched);
  if (!preview) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    // The keyboard brings a preview into view, in a window too small for
    // the whole form.
    case QEvent::FocusIn: ClientScroll->ensureWidgetVisible(preview); return false;
    case QEvent::ToolTip: PageButtonsNatureToolTip(preview, *static_cast<QHelpEvent*>(event)); return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // A drag-enter event derives from the drag-move event, so one cast serves both. accept
      // starts as false, which refuses what does not come from the thumbnail list.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      bool accept = false;
      if (const int button = DraggedThumbnail(*drag); button >= 0) PageButtonsNatureDragOver(preview, button, accept);
      drag->setAccepted(accept);
      if (accept) drag->setDropAction(Qt::CopyAction);
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const int button = DraggedThumbnail(*drop);
      // Number 0 counts as a button here: it is "None", and dropping it empties the slot. Only -1,
      // a drag from elsewhere, is refused.
      drop->setAccepted(button >= 0);
      if (button < 0) return true;
      drop->setDropAction(Qt::CopyAction);
      const QPoint at = drop->position().toPoint();
      Application()->Guarded([&] { PageButtonsNatureDragDrop(preview, button, at.x(), at.y()); });
      return true;
    }
    default: return QWidget::eventFilter(watched, event);
  }
}

void TFrmMain::LayOutThumbnails() {
  // isVisibleTo asks whether a panel would show if the side area did. isVisible would say no as
  // long as the area is hidden, and the area would then never be brought up.
  const bool side = UsesPanel->isVisibleTo(FSideArea) || ProblemsPanel->isVisibleTo(FSideArea);
  const int right = TabSheet1->width() - ButtonListViewRightMargin;
  const int bottom = TabSheet1->height() - ButtonListViewBottomMargin;
  // QRect::right() and bottom() name the last pixel inside, hence the + 1 here and the - 1 in the
  // next line. A panel from x = 0 with width 100 has right() 99: the side area begins at 108, and
  // the thumbnails end at 100.
  const QPoint sideAt(Panel4->geometry().right() + 1 + SideAreaGap, Label7->geometry().bottom() + 1 + SideAreaGap);
  FSideArea->setGeometry(QRect(sideAt, QPoint(right - 1, bottom - 1)));
  FSideArea->setVisible(side);
  const int left = ButtonListView->x(), width = (side ? sideAt.x() - SideAreaGap : right) - left;
  int top = FThumbnailsTop;
  // isHidden tells whether the bar was hidden itself. isVisible would also be false while the
  // other tab is in front, and the list would then be laid over an open bar.
  if (!FindBar->isHidden()) {
    FindBar->setGeometry(left, top, width, FindBar->sizeHint().height());
    top += FindBar->height() + FindBarGap;
  }
  // The bottom edge stays where it is, so the list gives up the height the find bar takes: a bar
  // 30 pixels high costs it 34 with the gap.
  ButtonListView->setGeometry(left, top, width, bottom - top);
}

void TFrmMain::OpenPanel(TSidePanel* panel) {
  PageControl1->setCurrentWidget(TabSheet1);
  panel->Open();
}

void TFrmMain::FitLabels() {
  for (QLabel* label : std::initializer_list<QLabel*>{Label1, Label2, Label4, Label5, Label6, Label7, Label8})
    label->adjustSize();
}

// Must run before the store is released, since the models and the find bar refer to its records.
// ShowButtonDetails(-1) comes first: it cancels an open field editor and forgets the shown button,
// so that nothing typed is kept into a store about to go.
void TFrmMain::ClearView() {
  ShowButtonDetails(-1);
  FNameRefusal->hide();
  FindBar->SetMenu(nullptr);
  // Closing the bar moves the keyboard's focus, so it is done only for a bar that is open.
  if (!FindBar->isHidden()) FindBarCloseAsked();
  for (TMenuListModel* model : {FPageLines, FButtonLines, FThumbnails, FPageChoices}) model->Clear();
  for (TSidePanel* panel : {UsesPanel, ProblemsPanel}) panel->Close();
  FUsesLines->Clear();
  FProblemLines->Clear();
  for (TPngImageList* list : {&PngImageListAmer, &PngImageListArab, &PngImageListRus}) *list = {};
  FButtonIconModel->SetCount(0);
  FShowDifferences = false;
  for (int variant = 0; variant < VariantCount; ++variant) {
    PreviewImage(variant)->SetPicture({});
    PreviewImage(variant)->SetOutlines(0);
  }
  retranslateUi(this);  // the texts the form gives the controls
  ButtonName->clear();
  FitLabels();
  // After retranslateUi, which can set the window's title back to the form's own text.
  UpdateCaption();
  OfferEdits();
}

void TFrmMain::SetCaption(QLabel* label, const QString& text) {
  label->setText(text);
  label->adjustSize();
}

void TFrmMain::FormCreate(const std::filesystem::path& appDir) {
  Application()->SetTitle(QStringLiteral("Tavrin v" TAVRIN_VERSION));
  // Set now, and again however the start-up ends: a run that can save
  // nothing says so.
  UpdateCaption();
  // Runs on each way out of the function, an exception from a later step among them. The steps
  // after such a failure are left out, but the caption and the fields still tell what can be
  // edited.
  const auto caption = qScopeGuard([this] {
    UpdateCaption();
    OfferEdits();
  });
  AppDir = appDir;
  // EndSession left this true for the folder before. Without the reset CanEdit would refuse each
  // edit, and closing the window would save nothing.
  SessionEnded = false;
  FDifferences = std::make_unique<TMenuDifferences>(TGameFolder(AppDir).LayoutList());
  // From here the order counts. A folder is remembered once its menu has been read without an
  // exception, recovered edits are offered before the lists take their counts from the store, and
  // the find bar gets the store last.
  InitCommButtons(AppDir);
  TRecentFolders::Remember(AppDir);
  CheckMenuFile();
  LoadButtonIcons();
  FillButtonLists();
  FillPageList();
  FindBar->SetMenu(CommButtonMenu);
}

void TFrmMain::UpdateCaption() {
  // The marker in front, and the title at the end: a caption that ends in
  // the application's title gets no second one from the window system.
  const bool readOnly = CommButtonMenu && MenuSession.ReadOnly();
  // Qt shows the mark of unsaved changes at the place of "[*]", and setWindowModified below turns
  // it on and off. The title needs the placeholder for this.
  setWindowTitle(readOnly ? QStringLiteral("[*] (read-only) Tavrin v" TAVRIN_VERSION)
                          : QStringLiteral("[*] Tavrin v" TAVRIN_VERSION));
  setWindowModified(MenuSession.Edited());
}

// Besides a missing or read-only store, this also refuses edits during a save, and after the
// session's end, when no save would follow to keep them.
bool TFrmMain::CanEdit() const { return CommButtonMenu && !MenuSession.ReadOnly() && !FSaving && !SessionEnded; }

// Asks only for what lasts as long as the folder is open, so the fields do not change for the
// length of a save; CanEdit refuses edits then. The name is made read-only and not disabled, so
// that it can still be selected and copied.
void TFrmMain::OfferEdits() {
  const bool editable = CommButtonMenu && !MenuSession.ReadOnly();
  ButtonName->setReadOnly(!editable);
  ButtonIcon->setEnabled(editable);
  // Tab reaches the fields that edit, and no other.
  for (QWidget* field : {static_cast<QWidget*>(ButtonName), static_cast<QWidget*>(ButtonIcon)})
    field->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
  for (TFieldLabel* label : {Label4, Label8}) label->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
}

void TFrmMain::CheckMenuFile() {
  const TMenuQuestions questions(this);
  // A read-only menu ends the check here: recovered edits are not offered for a store that takes
  // none.
  if (MenuSession.ReadOnly()) {
    questions.TellReadOnly();
    return;
  }
  if (MenuSession.Unguarded()) questions.TellUnguarded();
  questions.OfferRecoveredEdits();
  MenuSession.FollowStore();  // restored edits are unsaved, and no step undoes them
}

void TFrmMain::LoadButtonIcons() {
  // The picker gets one entry per American image, entry k showing image k,
  // also when a later sheet fails; no entry is chosen until a button is.
  const auto fillPicker = qScopeGuard([this] {
    FButtonIconModel->SetCount(PngImageListAmer.Count());
    ButtonIcon->setCurrentIndex(-1);
  });
  // The sheets read ahead serve only the folder they were read for. The pointer is emptied as it
  // is used, so that opening the same folder again reads the sheets from the disk.
  if (IconPreload && IconPreload->AppDir() == AppDir)
    std::exchange(IconPreload, nullptr)->Take(PngImageListAmer, PngImageListArab, PngImageListRus);
  else
    LoadIconSheets(AppDir, PngImageListAmer, PngImageListArab, PngImageListRus);
}

// The lists show the store's records where they lie: filling one tells it
// how many there are.
void TFrmMain::FillButtonLists() {
  FButtonLines->Fill(*CommButtonMenu);
  FThumbnails->Fill(*CommButtonMenu);
  ButtonListView->setCurrentIndex(FThumbnails->index(0));  // "None"
}

void TFrmMain::FillPageList() {
  FPageLines->Fill(*CommButtonMenu);
  FPageChoices->Fill(*CommButtonMenu);
}

// The selected row, or -1 for none. Callers rely on what a row means in each list: in the pages
// and button lines it is the record's index, in the thumbnails the button's number, with "None" at
// 0.
int TFrmMain::SelectedRow(const QAbstractItemView* list) {
  const QModelIndexList selected = list->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

// Draws the selected page in all its variants. RecordChanged calls this too, to draw the page
// again when the selection has not moved. With nothing selected the previews stay as they are.
void TFrmMain::PageListClick() {
  const int selected = SelectedRow(PageList);
  if (selected < 0) return;
  TCommPage& p = CommButtonMenu->Pages(selected);
  SetCaption(Label7, QStringLiteral("ID: ") + QString::number(p.Id));
  for (int v = 0; v < VariantCount; ++v) RenderPreview(p, v);
  ShowOutlines();
}

void TFrmMain::PageButtonsNatureMouseUp(TPreviewLabel* Sender, Qt::MouseButton Button, int X, int Y) {
  // A release outside the preview, which a held left button can give, names
  // no cell.
  const int cell = TPreviewLabel::CellAt({X, Y});
  // The preview's Tag is its variant, the first index of a page's cells. The left button fills the
  // first slot, any other button reported here the second.
  if (cell >= 0) PutChosenButton(Sender->Tag, cell, Button == Qt::LeftButton ? 0 : 1);
}

void TFrmMain::PageButtonsNatureCellChosen(TPreviewLabel* Sender, int Cell, int Slot) {
  PutChosenButton(Sender->Tag, Cell, Slot);
}

void TFrmMain::PutChosenButton(int variant, int cell, int slot) {
  const int page = SelectedRow(PageList);
  const int value = SelectedRow(ButtonListView);  // the button number, 0 for "None"
  if (page < 0 || value < 0 || FSaving) return;
  // The order is page, variant, cell, slot and value. All are plain integers, so two of them
  // swapped would still compile. Row 5 of the thumbnails writes 5, which stands for the button
  // record at index 4.
  MenuSession.Assign({page, variant, cell, slot, value});
}

int TFrmMain::DraggedThumbnail(const QDropEvent& event) const {
  // The source is compared first, so that a drag from another program or another list gives -1
  // whatever data it carries.
  return event.source() == ButtonListView ? TMenuListModel::DraggedButton(event.mimeData()) : -1;
}

void TFrmMain::PageButtonsNatureDragOver(TPreviewLabel*, int, bool& Accept) {
  // Answers for the preview as a whole. Whether a cell lies under the pointer is found out at the
  // drop, which does nothing outside the cells.
  Accept = SelectedRow(PageList) >= 0 && !FSaving && !MenuSession.ReadOnly();
}

void TFrmMain::PageButtonsNatureDragDrop(TPreviewLabel* Sender, int Button, int X, int Y) {
  const int page = SelectedRow(PageList), cell = TPreviewLabel::CellAt({X, Y});
  if (page < 0 || cell < 0 || FSaving) return;
  // The place within the cell chooses the slot. At X = 2 * IconSize + SlotOffset - 1 the remainder
  // is SlotOffset - 1, which gives the first slot; one pixel further right it is the second.
  const int slot = X % IconSize < SlotOffset ? 0 : 1;
  MenuSession.Assign({page, Sender->Tag, cell, slot, Button});
}

void TFrmMain::PageButtonsNatureToolTip(TPreviewLabel* Sender, const QHelpEvent& Event) {
  const int page = SelectedRow(PageList), cell = TPreviewLabel::CellAt(Event.pos());
  // Hides a tip still showing for another cell. The event filter consumes the event in either
  // case.
  if (page < 0 || cell < 0) return QToolTip::hideText();
  // Shown while the pointer stays on the cell.
  QToolTip::showText(Event.globalPos(), CellTip(*CommButtonMenu, page, Sender->Tag, cell), Sender,
                     TPreviewLabel::CellRect(cell));
}

void TFrmMain::PageButtonsNatureContextPopup(TPreviewLabel* Sender, QPoint At) {
  const int page = SelectedRow(PageList), cell = TPreviewLabel::CellAt(At), variant = Sender->Tag;
  if (page < 0 || cell < 0 || FSaving || MenuSession.ReadOnly()) return;
  // Only the first three numbers matter to the menu: the slot and the value are given by the entry
  // chosen. They are kept because popup() returns at once, and the choice comes later as a signal.
  FMenuCell = {page, variant, cell, 0, 0};
  // The chosen thumbnail by its name.
  const int chosen = SelectedRow(ButtonListView);
  // With no thumbnail chosen there is still a text, and the entries are greyed below. A name such
  // as "A&B" is written "A&&B", so that the menu shows the ampersand.
  const QString name =
      chosen < 0 ? QStringLiteral("the chosen thumbnail") : EntryText(FThumbnails->index(chosen).data().toString());
  const char* const put[] = {"Put %1 into the first slot", "Put %1 into the second slot"};
  for (int slot = 0; slot < SlotCount; ++slot) {
    FPutActions[slot]->setText(QString::fromLatin1(put[slot]).arg(name) +
                               (chosen == 0 ? QStringLiteral(" (empty it)") : QString()));
    FPutActions[slot]->setEnabled(chosen >= 0);
  }
  const TCommPage& p = CommButtonMenu->Pages(page);
  const bool filled[SlotCount] = {p.Cells[variant][cell][0] != 0, p.Cells[variant][cell][1] != 0};
  FClearActions[0]->setEnabled(filled[0]);
  FClearActions[1]->setEnabled(filled[1]);
  FClearActions[2]->setEnabled(filled[0] || filled[1]);
  // HasDefault is asked first, so that no comparison is made where there is no default menu to
  // compare with.
  FRestoreCellAction->setEnabled(FDifferences->HasDefault() &&
                                 FDifferences->Page(*CommButtonMenu, page).Differs(variant, cell));
  FCellMenu->popup(Sender->mapToGlobal(At));
}

void TFrmMain::RestoreCell() {
  // Tested again although the menu did not open during a save: one may have started while it stood
  // open.
  if (FSaving) return;
  MenuSession.Assign(FDifferences->RestoreCell(*CommButtonMenu, FMenuCell.Page, FMenuCell.Variant, FMenuCell.Cell));
}

void TFrmMain::RestorePage() {
  if (FSaving) return;
  MenuSession.Assign(FDifferences->RestorePage(*CommButtonMenu, FMenuPage));
}

void TFrmMain::ActionDifferencesExecute() {
  if (!CommButtonMenu) return;
  // A default menu that cannot be built is told, and nothing is shown.
  if (!FShowDifferences) FDifferences->Default();
  FShowDifferences = !FShowDifferences;
  FPageLines->ShowDifferences(FShowDifferences ? FDifferences.get() : nullptr);
  ShowOutlines();
}

void TFrmMain::ShowOutlines() {
  const int page = SelectedRow(PageList);
  // An empty TPage has no cell marked, so the loop below takes the outlines away when differences
  // are off or no page is selected.
  const TMenuDifferences::TPage differing =
      FShowDifferences && page >= 0 ? FDifferences->Page(*CommButtonMenu, page) : TMenuDifferences::TPage{};
  for (int v = 0; v < VariantCount; ++v) PreviewImage(v)->SetOutlines(differing.Cells[static_cast<std::size_t>(v)]);
}

void TFrmMain::ClearSlots(int slot) {
  if (FSaving) return;
  // -1 clears both slots through one call to the session, while a slot's own number writes 0,
  // "none", into that slot alone.
  if (slot < 0)
    MenuSession.ClearCell(FMenuCell.Page, FMenuCell.Variant, FMenuCell.Cell);
  else
    MenuSession.Assign({FMenuCell.Page, FMenuCell.Variant, FMenuCell.Cell, slot, 0});
}

void TFrmMain::ActionCellMenuExecute() {
  TPreviewLabel* const previews[] = {PageButtonsNature, PageButtonsAmer, PageButtonsArab, PageButtonsRus};
  // The first match wins: the preview under the pointer, then the one with the focus, then the
  // list with the focus. The pointer goes first even when the keyboard is on another preview.
  for (TPreviewLabel* preview : previews)
    if (const std::optional<QPoint> at = preview->Pointer()) return PageButtonsNatureContextPopup(preview, *at);
  // With the pointer elsewhere, at the cell the keyboard is on.
  for (TPreviewLabel* preview : previews)
    if (preview->hasFocus())
      return PageButtonsNatureContextPopup(preview, TPreviewLabel::CellRect(preview->FocusCell()).center());
  // Or the menu of the list that has the focus, at its current entry.
  if (ButtonListView->hasFocus()) return ButtonListViewContextPopup(CurrentEntryCentre(ButtonListView));
  // The lists' handlers take viewport pixels, which is also what customContextMenuRequested gives
  // for a scrolling view. A point in the window's pixels would hit another entry.
  if (PageList->hasFocus()) return PageListContextPopup(CurrentEntryCentre(PageList));
  if (ButtonList->hasFocus()) ButtonListContextPopup(CurrentEntryCentre(ButtonList));
}

void TFrmMain::ButtonListViewContextPopup(QPoint At) {
  const int button = ButtonListView->indexAt(At).row();  // 0 for "None", -1 between thumbnails
  // "None" has no record to ask about, so it gets no menu, like the room between the thumbnails.
  // Button k is the record k - 1 below, and FMenuButton keeps k.
  if (button < 1) return;
  FMenuButton = button;
  const QString name = AnsiToQString(CommButtonMenu->Buttons(button - 1).Name.Text());
  FWhereUsedAction->setText(QStringLiteral("Where is %1 used?")
                                .arg(EntryText(name.isEmpty() ? QStringLiteral("button %1").arg(button) : name)));
  FThumbnailMenu->popup(ButtonListView->viewport()->mapToGlobal(At));
}

void TFrmMain::PageListContextPopup(QPoint At) {
  const int page = PageList->indexAt(At).row();
  // Below the lines only a new page is offered, where the menu takes edits.
  const bool editable = CanEdit();
  if (page < 0 && !editable) return;
  // Kept as a row from 0, with -1 below the lines. EditPage tests for -1 itself, and
  // ActionWhatOpensExecute adds 1 to get the page's number.
  FMenuPage = page;
  if (page >= 0) {
    const QString name = AnsiToQString(CommButtonMenu->Pages(page).Name.Text());
    FWhatOpensAction->setText(QStringLiteral("What opens %1?")
                                  .arg(EntryText(name.isEmpty() ? QStringLiteral("page %1").arg(page + 1) : name)));
    // Offered only where it would change something: the page must differ from the default menu in
    // at least one cell.
    FRestorePageAction->setEnabled(editable && FDifferences->HasDefault() &&
                                   FDifferences->Page(*CommButtonMenu, page).Count() > 0);
  }
  for (QAction* action : {FWhatOpensAction, FRestorePageAction, FPageEditActions[0], FPageEditActions[1]})
    action->setVisible(page >= 0);
  for (QAction* action : {FPageEditSeparator, FPageEditActions[0], FPageEditActions[1], FPageEditActions[2]})
    action->setVisible(action->isVisible() && editable);
  FPageMenu->popup(PageList->viewport()->mapToGlobal(At));
}

void TFrmMain::ButtonListContextPopup(QPoint At) {
  const int line = ButtonList->indexAt(At).row();
  if (line < 0 || !CanEdit()) return;
  FMenuButton = line + 1;
  FButtonLineMenu->popup(ButtonList->viewport()->mapToGlobal(At));
}

void TFrmMain::ActionWhereUsedExecute() {
  FUsesLines->AskPlaces(*CommButtonMenu, FMenuButton);
  OpenUses();
}

void TFrmMain::ActionWhatOpensExecute() {
  FUsesLines->AskOpeners(*CommButtonMenu, FMenuPage + 1);
  OpenUses();
}

// Expects the question to have been put to the model already, as the heading and the summary are
// read from its answer.
void TFrmMain::OpenUses() {
  UsesPanel->SetHeading(FUsesLines->Question());
  UsesPanel->SetStatus(FUsesLines->Summary());
  OpenPanel(UsesPanel);
}

void TFrmMain::ActionProblemsExecute() {
  // The same key closes the panel, but only when it can be seen: from the other tab it brings the
  // panel's tab to the front.
  if (ProblemsPanel->isVisible()) return ProblemsPanel->Close();
  if (!CommButtonMenu) return;
  // A check already begun is not begun again. CellChanged and RecordChanged tell the model what
  // was edited, so its list can be shown as it stands.
  if (!FProblemLines->Started()) FProblemLines->Check(*CommButtonMenu, SheetImages());
  OpenPanel(ProblemsPanel);
}

std::vector<TSheetImages> TFrmMain::SheetImages() const {
  const auto sheet = [](TSheet which, const TPngImageList& list) {
    return TSheetImages{std::string(TGameFolder::SheetFolder(which)), list.Count()};
  };
  return {sheet(TSheet::American, PngImageListAmer), sheet(TSheet::Arabian, PngImageListArab),
          sheet(TSheet::Russian, PngImageListRus)};
}

void TFrmMain::ShowTarget(const TPanelTarget& target) {
  // A target can name a button, a page or both. Button counts from 1 and is the thumbnail's row as
  // it is, while Page is a row from 0 with -1 for none.
  if (target.Button > 0) {
    PageControl1->setCurrentWidget(TabSheet1);
    ButtonListView->setCurrentIndex(FThumbnails->index(target.Button));
  }
  if (target.Page < 0) return;
  ShowPage(target.Page);
  // After ShowPage, so that the cell flashes on the page meant and not on the one shown before.
  if (target.Cell >= 0) PreviewImage(target.Variant)->Flash(target.Cell);
}

void TFrmMain::ActionFindExecute() {
  PageControl1->setCurrentWidget(TabSheet1);
  if (FindBar->isHidden()) {
    // Noted only when the bar opens. Asked for again with the bar open, the focus is likely in its
    // own text, and closing would then try to give the focus back to a field just hidden.
    FFocusBeforeFind = QApplication::focusWidget();
    FindBar->show();
    // After show(), since the layout makes room only for a bar that is not hidden.
    LayOutThumbnails();
  }
  FindBar->FocusText();
}

void TFrmMain::ActionFindNextExecute() {
  // Opens the bar if need be, so the key works without it; the text searched for last is still in
  // it.
  ActionFindExecute();
  FindBar->Step(true);
}

void TFrmMain::ActionFindPreviousExecute() {
  ActionFindExecute();
  FindBar->Step(false);
}

void TFrmMain::FindBarHitChosen(TMenuFind::THit Hit) {
  // Hits are numbered from 1: page 3 is row 2 of the page list, while button 3 is row 3 of the
  // thumbnails, where "None" takes row 0.
  if (Hit.Kind == TMenuFind::TKind::Page) return ShowPage(Hit.Number - 1);
  PageControl1->setCurrentWidget(TabSheet1);
  ButtonListView->setCurrentIndex(FThumbnails->index(Hit.Number));  // the thumbnail of button k is item k
}

void TFrmMain::FindBarCloseAsked() {
  FindBar->hide();
  LayOutThumbnails();
  // The earlier widget may be gone, or out of sight on the other tab. The page list takes the
  // focus then, so that the keyboard is not left without a place.
  QWidget* const focus = FFocusBeforeFind && FFocusBeforeFind->isVisible() ? FFocusBeforeFind.data() : PageList;
  focus->setFocus(Qt::OtherFocusReason);
}

void TFrmMain::EditPage(TPageDialog::TField Field) {
  // Copied, because the dialog runs an event loop and the member may change before it closes. The
  // edit must go to the page the dialog was opened for.
  const int page = FMenuPage;
  if (!CanEdit() || page < 0 || page >= CommButtonMenu->PageCount()) return;
  TPageDialog dialog(this, CommButtonMenu->Pages(page), page + 1, FPageChoices, Field);
  // The store may have gone meanwhile (a signal ends the run).
  if (dialog.exec() != QDialog::Accepted || !CanEdit() || page >= CommButtonMenu->PageCount()) return;
  MenuSession.Assign(TRecordEdit::Set(page, dialog.Page()));
}

void TFrmMain::NewPage() {
  if (!CanEdit()) return;
  MenuSession.Assign(TRecordEdit::Append(*CommButtonMenu, CommButtonMenu->NewPage(NewPageName)));
  // The count is read after the edit, so the last row is the new page. The page list has to know
  // that row by now, which RecordChanged sees to with CountChanged.
  ShowPage(CommButtonMenu->PageCount() - 1);
}

void TFrmMain::NewButton() {
  const int button = FMenuButton - 1;
  if (!CanEdit() || button < 0 || button >= CommButtonMenu->ButtonCount()) return;
  // The copy is appended at the end, not beside its original: the numbers of the buttons already
  // in use stay the same, and so do the cells that refer to them.
  MenuSession.Assign(TRecordEdit::Append(*CommButtonMenu, CommButtonMenu->Buttons(button)));
  ShowButton(CommButtonMenu->ButtonCount() - 1);
}

void TFrmMain::ActionUndoExecute() {
  if (FSaving) return;
  // A guard, so that the caption is also right when the step throws part of the way.
  const auto caption = qScopeGuard([this] { UpdateCaption(); });
  MenuSession.Undo();
}

void TFrmMain::ActionRedoExecute() {
  if (FSaving) return;
  const auto caption = qScopeGuard([this] { UpdateCaption(); });
  MenuSession.Redo();
}

TSaveOutcome TFrmMain::SaveWhileLive(TSaveChoices& questions, const std::function<TSaveOutcome(TSaveChoices&)>& save) {
  // The journal is the save's meanwhile: its flush waits until the end.
  const bool syncDue = FJournalSync->isActive();
  FJournalSync->stop();
  // The event loop goes on during the save, so handlers can be called in the middle of it. This
  // flag is what makes them leave the store alone, and it must be set before Run begins.
  FSaving = true;
  const auto end = qScopeGuard([&] {
    FSaving = false;
    if (syncDue) FJournalSync->start();
  });
  return TBackgroundSave(this, questions).Run([&](TSaveChoices& choices) {
    if (SaveStarting) SaveStarting();
    return save(choices);
  });
}

void TFrmMain::ActionSaveExecute() {
  if (FSaving) return;
  // Must come before the save sets FSaving: CanEdit would then refuse the name, and ButtonNameExit
  // would put the old one back.
  ButtonNameExit();  // a name typed and not yet kept
  {
    // The history's clean state and the caption follow what the save did.
    const auto follow = qScopeGuard([this] {
      MenuSession.FollowStore();
      UpdateCaption();
    });
    // The inner block ends before the close below, so that the guard has brought the history and
    // the caption up to date by the time closeEvent runs.
    TMenuQuestions questions(this, TMenuQuestions::TSave::Now);
    questions.TellWhereSaved(SaveWhileLive(questions, SaveCommButtons));
  }
  // The wish to close is cleared as it is read. Left set, it would close the window after some
  // later save.
  if (std::exchange(FCloseAfterSave, false)) close();
}

void TFrmMain::EndSession() {
  TMenuQuestions questions(this);
  const TSaveOutcome outcome =
      SaveWhileLive(questions, [](TSaveChoices& choices) { return MenuSession.SaveAtEnd(choices); });
  // Set only once the save has returned: if it throws, the session still counts as open, and
  // closing the window tries again.
  SessionEnded = true;
  questions.TellWhereSaved(outcome);
  // The highest status of all folders opened in this run is kept: a 1 from the first is not lost
  // when the second ends with 0.
  EndStatus = std::max(EndStatus, ReportSessionEnd(outcome));
}

void TFrmMain::closeEvent(QCloseEvent* event) {
  // A close during a save comes when the save has ended.
  if (FSaving) {
    // Remembered for ActionSaveExecute, which closes the window when its save is done.
    FCloseAfterSave = true;
    return event->ignore();
  }
  // Asked while the user still sees the edits, a name typed and not yet
  // kept among them.
  if (!SessionEnded) {
    // Kept before EndSession for the same reason as in a plain save. With the session already
    // ended both steps are left out, so nothing is saved twice.
    ButtonNameExit();
    EndSession();
  }
  event->accept();
}

void TFrmMain::ActionOpenExecute() {
  if (FSaving) return;
  const QStringList recent = TRecentFolders::List();
  QFileDialog dialog(this, QStringLiteral("Open a game folder"),
                     recent.isEmpty() ? QStringOfPath(AppDir) : recent.front());
  dialog.setFileMode(QFileDialog::Directory);
  // Qt's own dialog, which shows the history.
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  dialog.setHistory(recent);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // Made absolute and tidied by its text alone: "/games/./a/../b" becomes "/games/b". The path is
  // compared with that of the sheets read ahead, where another spelling would count as another
  // folder.
  OpenGameFolder(std::filesystem::absolute(PathOfQString(dialog.selectedFiles().front())).lexically_normal());
}

void TFrmMain::OpenGameFolder(const std::filesystem::path& appDir) {
  // The order must hold: the old folder's edits are saved first, then the view lets go of the
  // store, and only then is the store released. Only an interruption is caught below; other
  // exceptions go on to the caller, with the view cleared.
  if (!SessionEnded) EndSession();
  ClearView();
  MenuSession.Release();
  try {
    FormCreate(appDir);
  } catch (const EInterrupted&) {
    // A signal during the reading: the run ends, and nothing of this
    // folder's is saved.
    MenuSession.Release();
    // FormCreate had set this to false. True again, it keeps closeEvent from running the save at
    // the end.
    SessionEnded = true;
  }
}

void TFrmMain::CellChanged(const TCellEdit& edit) {
  // Starting a running timer begins its wait anew: after edits at 0 and 600 ms the journal is
  // flushed at 1600 ms, once for both.
  FJournalSync->start();
  FProblemLines->PageChanged(edit.Page);
  FPageLines->PageChanged(edit.Page);
  // A step of the history may change a page that is not shown. Of the shown page, only the variant
  // edited is drawn again.
  if (edit.Page == SelectedRow(PageList)) {
    RenderPreview(CommButtonMenu->Pages(edit.Page), edit.Variant);
    ShowOutlines();
  }
  UpdateCaption();
}

void TFrmMain::ShowPage(int page) {
  PageControl1->setCurrentWidget(TabSheet1);
  // Choosing the row draws the page through selectionChanged and PageListClick. A row already
  // selected would send no signal, so a caller that changed the shown page must have it drawn by
  // other means.
  if (SelectedRow(PageList) != page) PageList->setCurrentIndex(FPageLines->index(page));
}

void TFrmMain::ButtonListClick() {
  const int selected = SelectedRow(ButtonList);
  if (selected < 0) return;
  ShowButtonDetails(selected);
}

void TFrmMain::ShowButtonDetails(int button) {
  // An editor left open would keep its value into FShownButton, which is about to name another
  // button. It is cancelled before the number changes.
  for (TFieldLabel* label : {Label4, Label8}) label->Cancel();
  FShownButton = button;
  if (button < 0) return;
  const TCommButton& b = CommButtonMenu->Buttons(button);
  // setText also clears the field's modified mark, so ButtonNameExit does not take a name merely
  // shown for one typed.
  ButtonName->setText(AnsiToQString(b.Name.Text()));
  // A record may name an image the sheet does not have. The picker then shows no entry, while
  // Label6 still gives the number.
  ButtonIcon->setCurrentIndex(b.ImageIndex < ButtonIcon->count() ? b.ImageIndex : -1);
  SetCaption(Label4, QString::number(b.TechReq));
  SetCaption(Label5, QString::number(b.IconId));
  SetCaption(Label6, QString::number(b.ImageIndex));
  SetCaption(Label8, QStringLiteral("Next: ") + QString::number(b.NextPage));
}

void TFrmMain::ButtonNameExit() {
  if (!ButtonName->isModified() || FShownButton < 0) return;
  // Cleared before anything else, so that a second call for the same text, as when Enter is
  // followed by the loss of the focus, returns at once.
  ButtonName->setModified(false);
  TCommButton b = CommButtonMenu->Buttons(FShownButton);
  const TAnsiName name = AnsiName(ButtonName->text());
  const QString old = AnsiToQString(b.Name.Text());
  if (!CanEdit() || !name.Refusal.isEmpty()) {
    // The name stays as it was. The reason names the button: the focus may
    // have left for another one.
    ButtonName->setText(old);
    // No refusal means that the menu takes no edits now: the old name comes back without a
    // message.
    if (name.Refusal.isEmpty()) return;
    // Both texts go into one arg() call, which fills the places in a single pass. Filled one after
    // the other, a button named "%2" would have its own name replaced by the reason.
    FNameRefusal->setText(QStringLiteral("\u201C%1\u201D not renamed: %2").arg(old, name.Refusal));
    FNameRefusal->adjustSize();
    FNameRefusal->show();
    FNameRefusal->raise();
    return;
  }
  FNameRefusal->hide();
  b.Name.Assign(name.Bytes);
  MenuSession.Assign(TRecordEdit::Set(FShownButton, b));
}

void TFrmMain::ButtonIconChange(int Index) {
  if (FShownButton < 0 || Index < 0) return;
  TCommButton b = CommButtonMenu->Buttons(FShownButton);
  // The box already shows the user's choice when this is called, so a refused edit has to put the
  // record's image back.
  if (!CanEdit()) return ButtonIcon->setCurrentIndex(b.ImageIndex < ButtonIcon->count() ? b.ImageIndex : -1);
  b.ImageIndex = static_cast<std::uint16_t>(Index);
  MenuSession.Assign(TRecordEdit::Set(FShownButton, b));
}

void TFrmMain::ShowButton(int button) {
  PageControl1->setCurrentWidget(TabSheet2);
  if (SelectedRow(ButtonList) != button) ButtonList->setCurrentIndex(FButtonLines->index(button));
}

// edit is what was done and undo what would take it back, so for a changed record the two hold its
// values after and before. Comparing them shows how much has to be drawn again.
void TFrmMain::RecordChanged(const TRecordEdit& edit, const TRecordEdit& undo) {
  FJournalSync->start();
  const auto caption = qScopeGuard([this] { UpdateCaption(); });
  const bool page = edit.Kind == TRecordEdit::TKind::Page;
  const bool set = edit.Action == TRecordEdit::TAction::Set, removed = edit.Action == TRecordEdit::TAction::RemoveLast;
  // Read before the models hear of the change: when the last record goes, the list may move or
  // drop its selection, and the page shown before could no longer be told.
  const int shownPage = SelectedRow(PageList);
  // Each kind of record is shown by two models: pages in the page list and the next-page choices,
  // buttons in the button lines and the thumbnails.
  TMenuListModel* const models[2] = {page ? FPageLines : FButtonLines, page ? FPageChoices : FThumbnails};
  for (TMenuListModel* model : models) {
    if (set)
      model->RecordChanged(edit.Record);
    else
      model->CountChanged();
  }
  // The panels: the record's problems (every record's, when a count
  // changed), and the find bar's hits where a name or a count changed.
  if (!set)
    FProblemLines->CountChanged();
  else if (page)
    FProblemLines->PageChanged(edit.Record);
  else
    FProblemLines->ButtonChanged(edit.Record);
  const bool renamed =
      page ? edit.Page.Name.Text() != undo.Page.Name.Text() : edit.Button.Name.Text() != undo.Button.Name.Text();
  if (!set || renamed) FindBar->Refresh();
  if (page) {
    // A page taken away while shown: the last one shown in its place.
    if (removed && shownPage == edit.Record) {
      // The count is already the lower one here, so this is the new last page. With no page left,
      // the loop below empties the previews instead of leaving the lost page in them.
      if (CommButtonMenu->PageCount() > 0) return ShowPage(CommButtonMenu->PageCount() - 1);
      for (int v = 0; v < VariantCount; ++v) {
        PreviewImage(v)->SetPicture({});
        PreviewImage(v)->SetOutlines(0);
      }
      return;
    }
    // The page shown drawn again where what it draws changed: its Id, its
    // parent or its cells, or the cells of its parent.
    if (!set || shownPage < 0) return;
    const TCommPage &now = edit.Page, &before = undo.Page;
    const bool shown = shownPage == edit.Record && (now.Id != before.Id || now.Parent != before.Parent);
    // Parent counts from 1: the record at index 6 is the parent of pages that hold 7.
    const bool drawn = shownPage == edit.Record || CommButtonMenu->Pages(shownPage).Parent == edit.Record + 1;
    if (shown || (drawn && !SameCells(now, before))) PageListClick();
    return;
  }
  if (removed && FShownButton == edit.Record) {
    // Forgets the lost record first, so that no field editor or typed name is kept into an index
    // that is no longer there.
    ShowButtonDetails(-1);
    if (CommButtonMenu->ButtonCount() > 0) ShowButton(CommButtonMenu->ButtonCount() - 1);
  } else if (FShownButton == edit.Record) {
    ShowButtonDetails(edit.Record);
  }
  // Of a button, the previews draw its picture alone.
  if (set && edit.Button.ImageIndex != undo.Button.ImageIndex) RenderPreviewsWith(edit.Record + 1);
}

void TFrmMain::RenderPreviewsWith(int button) {
  const int shown = SelectedRow(PageList);
  if (shown < 0) return;
  const TCommPage& p = CommButtonMenu->Pages(shown);
  // The parent's cells are drawn too, so its buttons count as well. A Parent of 0, or one past the
  // last page, means no parent and must not be used as an index.
  const TCommPage* parent =
      p.Parent >= 1 && p.Parent <= CommButtonMenu->PageCount() ? &CommButtonMenu->Pages(p.Parent - 1) : nullptr;
  for (int v = 0; v < VariantCount; ++v)
    if (Holds(p, v, button) || (parent && Holds(*parent, v, button))) RenderPreview(p, v);
}

// Choosing a thumbnail changes nothing by itself: the choice is read when a
// preview is clicked. The window's design names this handler of the list's
// selection, which does nothing, and it stays connected where it says.
void TFrmMain::ButtonListViewItemSelectionChanged() {}

// The window's design names this question of the list too: every item's
// picture is the program's own (ButtonListViewItemImageDraw).
void TFrmMain::ButtonListViewItemImageDrawIsCustom(const QModelIndex&, bool& IsCustom) const { IsCustom = true; }

void TFrmMain::ButtonListViewItemImageDraw(const QModelIndex& Item, QPainter& ACanvas, const QRect& RectArray) const {
  ACanvas.setBrush(Qt::black);
  const int k = Item.data(TMenuListModel::ImageIndexRole).toInt();
  if (k >= 0 && k < PngImageListAmer.Count()) {
    // TRect's right and bottom lie one past the last pixel, unlike QRect's: with left 10 and width
    // 40 it gets 50, where RectArray.right() is 49. Using right() would make the picture one pixel
    // too small.
    const TRect r = FitRect(
        {RectArray.left(), RectArray.top(), RectArray.left() + RectArray.width(), RectArray.top() + RectArray.height()},
        IconSize, IconSize);
    ACanvas.drawImage(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), ToQImage(PngImageListAmer.Image(k)));
    return;
  }
  // Reached when the item has no image or its index is outside the sheet, as when the sheet failed
  // to load: a black square stands in the picture's place.
  ACanvas.fillRect(RectArray, ACanvas.brush());
}

void TFrmMain::RenderPreview(const TCommPage& page, int variant) {
  // The variants share one canvas, so each is composed and handed to its preview before the next
  // one is begun.
  ComposePreview(PreviewCanvas, *CommButtonMenu, page, variant, ListForVariant(variant));
  PreviewImage(variant)->SetPicture(ToQImage(PreviewCanvas));
}

const TPngImageList& TFrmMain::ListForVariant(int variant) const {
  return VariantImageList(variant, PngImageListAmer, PngImageListArab, PngImageListRus);
}

TPreviewLabel* TFrmMain::PreviewImage(int variant) const {
  // The order is that of the variants in a page's cells, and each preview's Tag has to agree with
  // it; otherwise a click would edit one variant and redraw another. The index is not checked and
  // must be from 0 to VariantCount - 1.
  TPreviewLabel* const previews[] = {PageButtonsNature, PageButtonsAmer, PageButtonsArab, PageButtonsRus};
  return previews[variant];
}
