/*
 * Runs the main window as a user would: it fills a game folder, creates the window into the global
 * FrmMain and sends it mouse and key events. Start has to come before the helpers that touch
 * FrmMain, and cleanup deletes the window after each test. List rows are looked up through the
 * model and clicked in the viewport. A modal box blocks the code that opened it, so its answers
 * are callbacks prepared beforehand, which a timer runs inside the modal loop. A failed check
 * returns only from the function or callback it stands in.
 */
#include "WindowTestSupport.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <condition_variable>
#include <mutex>
#include <sstream>

#include "Application.h"
#include "CommPanelButtons.h"
#include "FormMain.h"
#include "MenuBytes.h"
#include "MenuJournal.h"

namespace test {

// Builds a menu file in memory, the two counts, then the page records, then the button records,
// and loads it through the store's own stream reader.
void LoadNamed(TCommButtonMenu& store, const QByteArrayList& pageNames, const QByteArrayList& buttonNames) {
  std::string file =
      test::Header(static_cast<std::int32_t>(pageNames.size()), static_cast<std::int32_t>(buttonNames.size()));
  for (const QByteArray& name : pageNames) {
    // The braces zero the fields not set here; the whole record is copied out as raw bytes, so
    // each of them reaches the file.
    TCommPage page{};
    page.Name.Assign(name.toStdString());
    file.append(reinterpret_cast<const char*>(&page), sizeof page);
  }
  for (qsizetype i = 0; i < buttonNames.size(); ++i) {
    TCommButton button{};
    button.Name.Assign(buttonNames[i].toStdString());
    button.ImageIndex = static_cast<std::uint16_t>(i + 7);
    file.append(reinterpret_cast<const char*>(&button), sizeof button);
  }
  std::istringstream in(file);
  store.LoadFromStream(in);
}

void TWindowTest::WriteSheet(const fs::path& file, int faction) {
  fs::create_directories(file.parent_path());
  QImage sheet(287, 41 * Bands, QImage::Format_ARGB32);
  sheet.fill(Qt::transparent);
  QPainter p(&sheet);
  // Tiles start at x = 41 and x = 246, and the second column ends at the sheet's width, 246 + 41 =
  // 287. Column 1, row 3 is image 1 * 20 + 3 = 23, at y = 123.
  for (int c = 0; c < 2; ++c)
    for (int r = 0; r < Bands; ++r) p.fillRect(41 + 205 * c, 41 * r, 41, 41, TileColour(c * Bands + r, faction));
  p.end();
  QVERIFY(sheet.save(QStringOfPath(file), "PNG"));
}

std::string TWindowTest::StoreBytes() { return test::Save(*CommButtonMenu); }

QModelIndex TWindowTest::Entry(const QAbstractItemView* list, int row) { return list->model()->index(row, 0); }
int TWindowTest::Count(const QAbstractItemView* list) { return list->model()->rowCount(); }
int TWindowTest::CurrentRow(const QAbstractItemView* list) { return list->currentIndex().row(); }
qsizetype TWindowTest::SelectedCount(const QAbstractItemView* list) {
  return list->selectionModel()->selectedIndexes().size();
}
void TWindowTest::SetCurrentRow(QAbstractItemView* list, int row) { list->setCurrentIndex(Entry(list, row)); }

// The search starts at row 0 and stops at the first exact match, so of two equal texts the upper
// row is returned; -1 when there is none.
int TWindowTest::RowOf(const QAbstractItemView* list, const QString& text) {
  const auto found = list->model()->match(Entry(list, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
  return found.isEmpty() ? -1 : found.first().row();
}

void TWindowTest::Press(const QWidget* widget, Qt::MouseButton button, QPoint at) {
  QTest::mousePress(widget->window()->windowHandle(), button, {}, InWindow(widget, at));
}

void TWindowTest::Release(const QWidget* widget, Qt::MouseButton button, QPoint at) {
  QTest::mouseRelease(widget->window()->windowHandle(), button, {}, InWindow(widget, at));
}

void TWindowTest::Click(const QWidget* widget, Qt::MouseButton button, QPoint at) {
  Press(widget, button, at);
  Release(widget, button, at);
}

TWindowTest::Answers::Answers(std::vector<Answer> answers) : FAnswers(std::move(answers)) {
  QObject::connect(&FPoll, &QTimer::timeout, [this] {
    QWidget* modal = QApplication::activeModalWidget();
    // A box is answered once: FLast keeps the next ticks off one that is still closing. As a
    // QPointer it turns null when the box is destroyed, so a new box at the same address still
    // counts as new. Boxes beyond the last answer are left open.
    if (!modal || modal == FLast || FNext == FAnswers.size() || !modal->isVisible()) return;
    // Both FLast and FNext move on before the answer runs, because the answer may itself process
    // events.
    FLast = modal;
    FAnswers[FNext++](*modal);
  });
  FPoll.start(5);
}

// To be called while the box is open: buttons that are not visible are left out.
TWindowTest::BoxSeen TWindowTest::Read(const QMessageBox& box) {
  BoxSeen read{box.windowTitle(),
               box.text(),
               box.informativeText(),
               box.defaultButton() ? box.defaultButton()->text() : QString(),
               box.icon(),
               {},
               FrmMain && FrmMain->isVisible()};
  for (QAbstractButton* b : box.buttons())
    if (b->isVisible()) read.buttons.append(b->text());
  read.buttons.sort();  // their order is the platform's
  return read;
}

// The answer keeps the pointer and fills it later, so what seen points to must outlive the modal
// loop; null means the caller does not want it.
TWindowTest::Answer TWindowTest::Choose(const QString& button, BoxSeen* seen) {
  return [button, seen](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    QVERIFY2(box, qPrintable(QStringLiteral("a message box, not a ") + modal.metaObject()->className()));
    // Read before the click, which can close the box.
    const BoxSeen read = Read(*box);
    if (seen) *seen = read;
    QAbstractButton* chosen = nullptr;
    for (QAbstractButton* b : box->buttons())
      if (b->text() == button && b->isVisible()) chosen = b;
    if (!chosen) box->done(-1);  // not left open for the test to time out on
    QVERIFY2(chosen,
             qPrintable(QStringLiteral("no button ") + button + QStringLiteral(" in ") + read.buttons.join(',')));
    Click(chosen, Qt::LeftButton, chosen->rect().center());
  };
}

// Unlike in Choose, seen must not be null here.
TWindowTest::Answer TWindowTest::Escape(BoxSeen* seen) {
  return [seen](QWidget& modal) {
    auto* box = qobject_cast<QMessageBox*>(&modal);
    QVERIFY(box);
    *seen = Read(*box);
    QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
  };
}

TWindowTest::Answer TWindowTest::EnterFileName(const fs::path& path) {
  return [path](QWidget& modal) {
    auto* dialog = qobject_cast<QFileDialog*>(&modal);
    // This is the object name of the line edit in Qt's own file dialog, so the answer depends on
    // that dialog being used and not a native one.
    auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
    QPushButton* accept = nullptr;
    for (QAbstractButton* b : buttons ? buttons->buttons() : QList<QAbstractButton*>())
      if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole) accept = qobject_cast<QPushButton*>(b);
    // Closed ahead of the check, whose early return would otherwise leave the modal loop running.
    if (!accept) modal.close();
    QVERIFY(accept && name);
    name->setText(QStringOfPath(path));
    Click(accept, Qt::LeftButton, accept->rect().center());
  };
}

void TWindowTest::MakeGameIn(const fs::path& dir, bool withSheets) {
  test::WriteFile(dir / "interface" / "Buttons.txt",
                  "5 0 3 Move\n1 0 1 Stop\n3 1 7 Attack\n3 2 8 AttackGround\n9 0 9 Walk\n2 0 10 Crawl\n");
  if (!withSheets) return;
  // The faction number sets the green of the tiles, 100, 160 and 220 for these three, so one pixel
  // tells which sheet an icon came from.
  WriteSheet(dir / "interface" / "SGUI" / "Amer" / "buttons.png", 1);
  WriteSheet(dir / "interface" / "SGUI" / "Arab" / "buttons.png", 2);
  WriteSheet(dir / "interface" / "SGUI" / "Rus" / "buttons.png", 3);
}

// Needs the folder that init made, since Dir reads it. The window is exposed before this returns,
// so that clicks can reach it.
void TWindowTest::Start() {
  FrmMain = new TFrmMain;
  // The one screen of the minimal platform (240x320) is smaller than the
  // window: there the window keeps the size it was designed at, which the
  // positions of the tests run there assume.
  if (QGuiApplication::platformName() == QLatin1String("minimal")) {
    FrmMain->setWindowState(Qt::WindowNoState);
    FrmMain->resize(1126, 618);
  }
  Application()->Guarded([this] { FrmMain->FormCreate(Dir()); });
  FrmMain->show();
  QVERIFY(QTest::qWaitForWindowExposed(FrmMain, HangBoundMs));
}

void TWindowTest::ClickItem(QAbstractItemView* list, int row) {
  // A row scrolled out of view has its rectangle outside the viewport, where the click would miss
  // it.
  list->scrollTo(Entry(list, row));
  Click(list->viewport(), Qt::LeftButton, list->visualRect(Entry(list, row)).center());
}

void TWindowTest::ChoosePage(const QString& name) {
  const int row = RowOf(FrmMain->PageList, name);
  QVERIFY(row >= 0);
  ClickItem(FrmMain->PageList, row);
  QCOMPARE(CurrentRow(FrmMain->PageList), row);
}

void TWindowTest::ChooseThumbnail(int position) {
  ClickItem(FrmMain->ButtonListView, position);
  QCOMPARE(CurrentRow(FrmMain->ButtonListView), position);
}

void TWindowTest::ShowButtonsTab() {
  QTabBar* tabs = FrmMain->PageControl1->tabBar();
  Click(tabs, Qt::LeftButton, tabs->tabRect(1).center());
  QCOMPARE(FrmMain->PageControl1->currentWidget(), FrmMain->TabSheet2);
}

// Shifts the icon index by one to get the position that ChooseThumbnail takes: index 5 gives 6.
int TWindowTest::Button(const QString& name) { return FindIconByName(name.toStdString()) + 1; }

QString TWindowTest::Caption() { return FrmMain->windowHandle()->title(); }

void TWindowTest::Activate() {
  FrmMain->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(FrmMain, HangBoundMs));
}

// Goes to the main window even when a box has the focus; Type follows the focus instead.
void TWindowTest::Keys(const QKeySequence& keys) { QTest::keySequence(FrmMain->windowHandle(), keys); }

void TWindowTest::Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(FrmMain->windowHandle(), key, modifiers);
}

void TWindowTest::Type(const QString& text) {
  QWindow* window = QGuiApplication::focusWindow();
  QVERIFY(window);
  // Goes by code points, so a character made of two UTF-16 units is still one key event.
  for (const char32_t c : text.toUcs4()) {
    const QString character = QString::fromUcs4(&c, 1);
    const QString upper = character.toUpper();
    // Qt's key codes for ASCII letters are those of the capitals: "a" and "A" both give Key_A and
    // differ only in the text sent. Characters from 0x80 up carry their text with Key_unknown.
    const Qt::Key key = c < 0x80 && upper.size() == 1 ? Qt::Key(upper[0].unicode()) : Qt::Key_unknown;
    QTest::sendKeyEvent(QTest::Click, window, key, character, Qt::NoModifier);
  }
}

void TWindowTest::DuringEachSave(std::function<void()> meanwhile) {
  // The hook must run off the window's thread: it blocks until the queued call has run there,
  // which also keeps the locals captured by reference alive.
  FrmMain->SaveStarting = [meanwhile = std::move(meanwhile)] {
    std::mutex mutex;
    std::condition_variable changed;
    bool ran = false;
    QMetaObject::invokeMethod(
        FrmMain,
        [&] {
          // A failed check returns early: the save is let go all the same.
          const auto release = qScopeGuard([&] {
            // Notifying under the lock matters: the waiting thread owns the condition variable and
            // could destroy it as soon as it sees ran set.
            const std::lock_guard lock(mutex);
            ran = true;
            changed.notify_all();
          });
          meanwhile();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex);
    // The flag covers a call that finished before the wait began, as well as spurious wakeups.
    changed.wait(lock, [&] { return ran; });
  };
}

fs::path TWindowTest::Journal() const { return TMenuJournal::PathFor(MenuFile().string()); }

void TWindowTest::StartPlacing() {
  MakeGame();
  Start();
  ChoosePage(QStringLiteral("Human"));
  ChooseThumbnail(Button(QStringLiteral("Crawl")));
}

// Qt Test calls this before each test function. The assignment also removes the previous test's
// folder, which therefore outlasts its cleanup.
void TWindowTest::init() {
  FGame = std::make_unique<QTemporaryDir>();
  QVERIFY(FGame->isValid());
}

void TWindowTest::cleanup() {
  // Deleting null does nothing, so a test that never called Start ends here too.
  delete FrmMain;
  FrmMain = nullptr;
  try {
    // An exception is swallowed so that it does not escape into Qt Test, which calls this slot.
    DoneCommButtons();
  } catch (const std::exception&) {
  }
}

}  // namespace test
