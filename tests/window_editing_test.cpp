#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>
#include <QtTest>

#include "CommPanelButtons.h"
#include "FileLock.h"
#include "FormMain.h"
#include "MenuBytes.h"
#include "MenuJournal.h"
#include "WindowTestSupport.h"

namespace fs = std::filesystem;

// The edits after they are made: undo and redo, the save now and the
// caption's modified marker, the tooltips, the cell's menu, the keyboard's
// way through the window, and a read-only run that offers none of them.
class TestWindowEditing : public test::TWindowTest {
  Q_OBJECT

 private:
  // The pointer brought to rest on a widget, at a position in its pixels.
  static void Point(const QWidget* widget, QPoint at) {
    QTest::mouseMove(widget->window()->windowHandle(), InWindow(widget, at));
  }

  // The tooltip shown once the pointer rests on a widget at a position.
  static QString ToolTipAt(const QWidget* widget, QPoint at) {
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, HangBoundMs))
      return QStringLiteral("(the last tooltip stays)");
    Point(widget, at);
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, HangBoundMs)) return QStringLiteral("(no tooltip)");
    return QToolTip::text();
  }

  // The numbers in the two slots of a cell, read by value: the records are
  // packed, and a reference to a slot would be misaligned.
  static std::pair<int, int> Slots(int page, int variant, int cell) {
    const TCommPage& p = CommButtonMenu->Pages(page);
    return {static_cast<int>(p.Cells[variant][cell][0]), static_cast<int>(p.Cells[variant][cell][1])};
  }

  // The menu file written by a start and an orderly end, with a number in
  // slot 1 of cell 8 of the Arabian variant of "Human" that names no button.
  void WriteDamagedMenu() {
    MakeGame();
    Start();
    CommButtonMenu->Pages(RowOf(FrmMain->PageList, QStringLiteral("Human"))).Cells[2][8][1] = 32767;
    cleanup();
  }

 private slots:
  // Undo and redo through the keys: each undo puts back the slot's exact
  // number (also one that names no button) and shows its page on the
  // "Pages" tab; each redo puts the step's number again; neither goes past
  // the ends of the history. The journal records them as assignments.
  void undoAndRedoPutSlotsBack_data() {
    QTest::addColumn<QKeySequence>("redo");
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
  }

  void undoAndRedoPutSlotsBack() {
    QFETCH(QKeySequence, redo);
    WriteDamagedMenu();
    Start();
    Activate();
    ChoosePage(QStringLiteral("Human"));
    const int human = CurrentRow(FrmMain->PageList);
    const int crawl = Button(QStringLiteral("Crawl"));
    ChooseThumbnail(crawl);
    const std::string start = StoreBytes();
    Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(5, 5));  // cell 0, slot 0
    const std::string first = StoreBytes();
    Click(FrmMain->PageButtonsArab, Qt::RightButton, QPoint(100, 100));  // cell 8, slot 1: 32767
    const std::string second = StoreBytes();
    QVERIFY(start != first && first != second);

    ChoosePage(QStringLiteral("Soldier"));
    FrmMain->PageControl1->setCurrentWidget(FrmMain->TabSheet2);
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == first);
    QCOMPARE(Slots(human, 2, 8), std::make_pair(0, 32767));
    QCOMPARE(FrmMain->PageControl1->currentWidget(), FrmMain->TabSheet1);
    QCOMPARE(CurrentRow(FrmMain->PageList), human);
    QCOMPARE(SelectedCount(FrmMain->PageList), 1);
    QCOMPARE(qRed(PixelAt(FrmMain->PageButtonsAmer->Picture(), 1, 1)), 10);  // Crawl, still
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == start);
    QVERIFY(qRed(PixelAt(FrmMain->PageButtonsAmer->Picture(), 1, 1)) != 10);
    Keys(QKeySequence::Undo);  // nothing left to undo
    QVERIFY(StoreBytes() == start);

    Keys(redo);
    QVERIFY(StoreBytes() == first);
    Keys(redo);
    QVERIFY(StoreBytes() == second);
    QCOMPARE(Slots(human, 2, 8), std::make_pair(0, crawl));
    Keys(redo);  // nothing left to redo
    QVERIFY(StoreBytes() == second);
    // Undone back to the file as read, the journal went; the redos began it
    // anew.
    const auto journal = ReadMenuJournal(test::ReadFile(Journal()));
    QVERIFY(journal);
    const std::vector<TCellEdit> redone = {{human, 1, 0, 0, crawl}, {human, 2, 8, 1, crawl}};
    QVERIFY(journal->Edits == redone);

    // An undo that the journal records: the journal still open.
    Keys(QKeySequence::Undo);
    const auto undone = ReadMenuJournal(test::ReadFile(Journal()));
    QVERIFY(undone && undone->Edits.size() == 3);
    QVERIFY((undone->Edits.back() == TCellEdit{human, 2, 8, 1, 32767}));
  }

  // The caption's modified marker shows edits that no save has written.
  // Ctrl+S writes the menu at once and clears it, as undoing or redoing back
  // to what was written does; the journal goes with the marker. With nothing
  // unsaved, a menu file changed on disk is left alone at exit.
  void modifiedMarkerFollowsTheSavedMenu() {
    StartPlacing();
    Activate();
    const QString plain = ' ' + Title(), marked = '*' + plain;
    QCOMPARE(Caption(), plain);
    Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(5, 5));
    QCOMPARE(Caption(), marked);
    QVERIFY(fs::exists(Journal()));

    Keys(QKeySequence::Save);
    const std::string saved = StoreBytes();
    QVERIFY(test::ReadFile(MenuFile()) == saved);
    QCOMPARE(Caption(), plain);
    QVERIFY(!fs::exists(Journal()));

    Click(FrmMain->PageButtonsArab, Qt::RightButton, QPoint(100, 100));
    QCOMPARE(Caption(), marked);
    Keys(QKeySequence::Undo);  // back to what was saved
    QCOMPARE(Caption(), plain);
    QVERIFY(StoreBytes() == saved);
    QVERIFY(!fs::exists(Journal()));
    Keys(QKeySequence::Undo);  // past it
    QCOMPARE(Caption(), marked);
    QVERIFY(StoreBytes() != saved);
    Keys(QKeySequence::Redo);  // back to it
    QCOMPARE(Caption(), plain);
    QVERIFY(!fs::exists(Journal()));
    // A new edit in place of an undone one: the history no longer leads
    // back to what was saved.
    Keys(QKeySequence::Undo);
    Click(FrmMain->PageButtonsArab, Qt::LeftButton, QPoint(100, 100));
    QCOMPARE(Caption(), marked);
    QVERIFY(StoreBytes() != saved);
    QVERIFY(fs::exists(Journal()));
    Keys(QKeySequence::Redo);  // nothing to redo
    QCOMPARE(Caption(), marked);
    Keys(QKeySequence::Save);

    const std::string theirs = test::Header(0, 0);
    test::WriteFile(MenuFile(), theirs);
    cleanup();
    QVERIFY(test::ReadFile(MenuFile()) == theirs);
  }

  // Edits restored from a journal at start are unsaved, and no undo takes
  // them away: the marker shows from the start, stays when a later edit is
  // undone (the journal too), and Ctrl+S clears it.
  void restoredEditsAreUnsavedAndStay() {
    MakeGame();
    std::string journal = JournalHeaderBytes({MenuFile().string(), {}, 68, 239});
    journal += JournalRecordBytes({1, 1, 4, 0, 10});
    test::WriteFile(Journal(), journal);
    const Answers given({Choose(QStringLiteral("Restore"))});
    Start();
    Activate();
    QCOMPARE(given.Given(), 1u);
    QCOMPARE(Caption(), QStringLiteral("* ") + Title());
    const std::string restored = StoreBytes();
    QCOMPARE(Slots(1, 1, 4).first, 10);
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == restored);
    ChoosePage(QStringLiteral("Human"));
    Click(FrmMain->PageButtonsNature, Qt::LeftButton, QPoint(61, 61));
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == restored);
    QCOMPARE(Caption(), QStringLiteral("* ") + Title());
    const auto journalled = ReadMenuJournal(test::ReadFile(Journal()));
    QVERIFY(journalled && journalled->Edits.size() == 3);
    Keys(QKeySequence::Save);
    QVERIFY(test::ReadFile(MenuFile()) == restored);
    QCOMPARE(Caption(), ' ' + Title());
    QVERIFY(!fs::exists(Journal()));
  }

  // Tooltips, shown where the pointer rests: a preview's cell (its slots, a
  // number that names no button), a thumbnail (the page it opens, with the
  // page's name when the menu has it), a page, a button's line.
  void toolTipsTellWhatIsThere() {
    MakeGame();
    TCommPage root{}, child{};
    root.Id = 69;
    root.Name.Assign("Root");
    child.Id = 5;
    child.Parent = 1;
    child.Name.Assign("Child");
    child.Cells[1][4][0] = 1;
    child.Cells[1][4][1] = 32767;
    child.Cells[1][0][0] = 2;
    TCommButton go{}, far{};
    go.Name.Assign("Go");
    go.NextPage = 2;
    go.IconId = 7;
    go.TechReq = 3;
    far.Name.Assign("Far");
    far.NextPage = 99;
    std::string file = test::Header(2, 2);
    for (const TCommPage& p : {root, child}) file.append(reinterpret_cast<const char*>(&p), sizeof p);
    for (const TCommButton& b : {go, far}) file.append(reinterpret_cast<const char*>(&b), sizeof b);
    test::WriteFile(MenuFile(), file);
    Start();
    Activate();
    ChoosePage(QStringLiteral("Child"));
    const auto item = [](QAbstractItemView* list, int row) { return list->visualRect(Entry(list, row)).center(); };
    const QWidget* thumbnails = FrmMain->ButtonListView->viewport();
    QCOMPARE(ToolTipAt(FrmMain->PageButtonsAmer, QPoint(61, 61)),
             QStringLiteral("American, cell 4\nFirst slot: 1 Go\nSecond slot: 32767, no such button"));
    QCOMPARE(ToolTipAt(FrmMain->PageButtonsNature, QPoint(5, 118)),
             QStringLiteral("Nature, cell 6\nFirst slot: empty\nSecond slot: empty"));
    QCOMPARE(ToolTipAt(thumbnails, item(FrmMain->ButtonListView, 1)),
             QStringLiteral("Button 1 Go\nIconId 7, TechReq 3\nOpens page: 2 Child"));
    QCOMPARE(ToolTipAt(thumbnails, item(FrmMain->ButtonListView, 2)),
             QStringLiteral("Button 2 Far\nIconId 0, TechReq 0\nOpens page: 99, not in this menu"));
    QCOMPARE(ToolTipAt(thumbnails, item(FrmMain->ButtonListView, 0)), QStringLiteral("None: empties a slot"));
    QCOMPARE(ToolTipAt(FrmMain->PageList->viewport(), item(FrmMain->PageList, 1)),
             QStringLiteral("Page 2 Child\nId 5, parent: 1 Root\n"
                            "Filled slots: Nature 0, American 3, Arabian 0, Russian 0"));
    QCOMPARE(ToolTipAt(FrmMain->PageList->viewport(), item(FrmMain->PageList, 0)),
             QStringLiteral("Page 1 Root\nId 69, parent: none\n"
                            "Filled slots: Nature 0, American 0, Arabian 0, Russian 0"));
    // A line of the "Buttons" tab, which counts from 0: the button's number
    // beside the line's.
    const QTabBar* tabs = FrmMain->PageControl1->tabBar();
    Click(tabs, Qt::LeftButton, tabs->tabRect(1).center());
    QCOMPARE(FrmMain->PageControl1->currentWidget(), FrmMain->TabSheet2);
    QCOMPARE(Text(FrmMain->ButtonList, 1), QStringLiteral("1 Far"));
    QCOMPARE(ToolTipAt(FrmMain->ButtonList->viewport(), item(FrmMain->ButtonList, 1)),
             QStringLiteral("Button 2, line 1"));
  }

  // A cell's menu, opened from the keyboard where the pointer rests on the
  // cell: each entry is one step, which one undo takes back whole.
  void cellMenuEmptiesSlots_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("first");  // emptied
    QTest::addColumn<bool>("second");
    QTest::newRow("Menu, the first slot") << int(Qt::Key_Menu) << 0 << "Clear the first slot" << true << false;
    QTest::newRow("Shift+F10, the second slot")
        << int(Qt::Key_F10) << int(Qt::ShiftModifier) << "Clear the second slot" << false << true;
    QTest::newRow("Menu, the cell") << int(Qt::Key_Menu) << 0 << "Clear the cell" << true << true;
  }

  void cellMenuEmptiesSlots() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, entry);
    QFETCH(bool, first);
    QFETCH(bool, second);
    StartPlacing();
    Activate();
    const int page = CurrentRow(FrmMain->PageList), crawl = Button(QStringLiteral("Crawl"));
    Click(FrmMain->PageButtonsAmer, Qt::RightButton, QPoint(61, 61));
    const auto filled = Slots(page, 1, 4);
    QVERIFY(filled.first != 0 && filled.second == crawl);
    const std::string before = StoreBytes();

    // Not on a preview: no cell's menu (the thumbnails, which have the
    // focus, open their own).
    Point(FrmMain->Label7, QPoint(2, 2));
    Key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    if (auto* other = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (const QAction* action : other->actions())
        QVERIFY2(!action->text().startsWith(QStringLiteral("Clear")), qPrintable(action->text()));
      other->close();
    }

    Point(FrmMain->PageButtonsAmer, QPoint(61, 61));
    Key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      QVERIFY2(action->isEnabled(), qPrintable(action->text()));
      if (action->text() == entry) chosen = action;
    }
    QVERIFY(chosen);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Put Crawl into the first slot"));
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), HangBoundMs);
    QCOMPARE(Slots(page, 1, 4), std::make_pair(first ? 0 : filled.first, second ? 0 : filled.second));
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == before);

    // On an empty cell, as the default menu has it, every entry is there,
    // and none can be chosen but those that put the chosen thumbnail.
    Point(FrmMain->PageButtonsAmer, QPoint(100, 100));
    Key(Qt::Key_Menu);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    int others = 0;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() || action->text().startsWith(QStringLiteral("Put "))) continue;
      QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
      ++others;
    }
    QCOMPARE(others, 4);
    menu->close();
  }

  // The page list has the focus at start, so the arrow keys choose pages at
  // once; Tab goes from list to list, to the previews, to the fields of
  // the "Buttons" tab that edit and to the tabs, never to a control that
  // does nothing.
  void keyboardGoesWhereSomethingHappens() {
    MakeGame();
    Start();
    Activate();
    QCOMPARE(QApplication::focusWidget(), FrmMain->PageList);
    Key(Qt::Key_Down);
    QCOMPARE(SelectedCount(FrmMain->PageList), 1);
    QVERIFY(FrmMain->Label7->text().startsWith(QStringLiteral("ID: ")));

    const QList<QWidget*> working = {
        FrmMain->PageList,          FrmMain->ButtonListView,  FrmMain->ButtonList,      FrmMain->PageControl1->tabBar(),
        FrmMain->PageButtonsNature, FrmMain->PageButtonsAmer, FrmMain->PageButtonsArab, FrmMain->PageButtonsRus,
        FrmMain->ButtonName,        FrmMain->ButtonIcon,      FrmMain->Label4,          FrmMain->Label8};
    for (QWidget* tab : {FrmMain->TabSheet1, FrmMain->TabSheet2}) {
      FrmMain->PageControl1->setCurrentWidget(tab);
      QSet<QWidget*> reached;
      for (int i = 0; i < 12; ++i) {
        Key(Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
      }
      for (QWidget* widget : reached) QVERIFY2(working.contains(widget), qPrintable(widget->objectName()));
      QVERIFY(reached.contains(tab == FrmMain->TabSheet1 ? static_cast<QWidget*>(FrmMain->ButtonListView)
                                                         : FrmMain->Label8));
    }
  }

  // In a read-only run nothing is undone, no cell's menu opens, no key on a
  // preview places and Ctrl+S writes nothing.
  void readOnlyRunGivesNoWayToEdit() {
    MakeGame();
    const TFileLock other(MenuFile());
    const Answers given({Choose(QStringLiteral("OK"))});
    Start();
    Activate();
    ChoosePage(QStringLiteral("Human"));
    const std::string before = StoreBytes();
    Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(61, 61));
    Keys(QKeySequence::Undo);
    Point(FrmMain->PageButtonsAmer, QPoint(61, 61));
    Key(Qt::Key_Menu);
    QVERIFY(!QApplication::activePopupWidget());
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), FrmMain->PageButtonsNature);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return, Qt::ShiftModifier);
    Keys(QKeySequence::Save);
    QVERIFY(StoreBytes() == before);
    QVERIFY(!fs::exists(MenuFile()));
    QCOMPARE(Caption(), QStringLiteral(" (read-only) ") + Title());
  }
};

static const test::TWindowSuite<TestWindowEditing> Suite;

#include "window_editing_test.moc"
