#include <QMenu>
#include <QtTest>

#include "CommPanelButtons.h"
#include "FormMain.h"
#include "MenuJournal.h"
#include "PreviewLabel.h"
#include "WindowTestSupport.h"

// A button placed without the mouse: Tab to the previews, the arrow keys
// over their cells, Enter or Space into a slot, and the cell's menu at the
// cell the keyboard is on. Every step here is a key.
class TestWindowKeyboard : public test::TWindowTest {
  Q_OBJECT

 private:
  static TPreviewLabel* Preview(int variant) { return FrmMain->PreviewImage(variant); }
  static QWidget* Focus() { return QApplication::focusWidget(); }

  // Text typed into the window, a key each character.
  static void Type(const QString& text) {
    for (const QChar c : text) QTest::keyClick(FrmMain->windowHandle(), c.toLatin1());
  }

  static std::pair<int, int> Slots(int page, int variant, int cell) {
    const TCommPage& p = CommButtonMenu->Pages(page);
    return {static_cast<int>(p.Cells[variant][cell][0]), static_cast<int>(p.Cells[variant][cell][1])};
  }

  // The edits in the journal.
  std::vector<TCellEdit> Journalled() const {
    const auto read = std::filesystem::exists(Journal()) ? ReadMenuJournal(test::ReadFile(Journal())) : std::nullopt;
    return read ? read->Edits : std::vector<TCellEdit>{};
  }

  // Starts, and with keys only chooses the page "Human" in the page list
  // (which has the focus) and the thumbnail in the thumbnail list, then goes
  // on to the Nature preview, whose top-left cell the keyboard is on.
  void StartByKeys(const QString& thumbnail) {
    MakeGame();
    Start();
    Activate();
    QCOMPARE(Focus(), FrmMain->PageList);
    Type(QStringLiteral("Human"));
    QCOMPARE(Text(FrmMain->PageList, CurrentRow(FrmMain->PageList)), QStringLiteral("Human"));
    Key(Qt::Key_Tab);
    QCOMPARE(Focus(), FrmMain->ButtonListView);
    Type(thumbnail);
    QCOMPARE(Text(FrmMain->ButtonListView, CurrentRow(FrmMain->ButtonListView)), thumbnail);
    Key(Qt::Key_Tab);
    QCOMPARE(Focus(), Preview(0));
    QCOMPARE(Preview(0)->FocusCell(), 0);
  }

  // From the Nature preview's top-left cell to the American preview's
  // centre cell.
  static void GoToAmericanCentre() {
    for (int i = 0; i < 4; ++i) Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    QCOMPARE(Focus(), Preview(1));
    QCOMPARE(Preview(1)->FocusCell(), 4);
  }

  // Whether two pictures differ only inside the area, and somewhere there.
  static bool DifferOnlyIn(const QImage& a, const QImage& b, const QRect& area) {
    bool inside = false;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        if (a.pixel(x, y) == b.pixel(x, y)) continue;
        if (!area.contains(x, y)) return false;
        inside = true;
      }
    return inside;
  }

  static QList<QImage> Panels() {
    QList<QImage> shots;
    for (QWidget* panel : {FrmMain->Panel1, FrmMain->Panel2, FrmMain->Panel3, FrmMain->Panel4})
      shots.append(panel->grab().toImage());
    return shots;
  }

 private slots:
  // Tab reaches the four previews after the lists, in the order of their
  // variants, and goes on past them; a click on a preview leaves the focus
  // where it was.
  void tabReachesThePreviewsAfterTheLists() {
    MakeGame();
    Start();
    Activate();
    ChoosePage(QStringLiteral("Human"));
    Click(Preview(1), Qt::LeftButton, QPoint(5, 5));
    QCOMPARE(Focus(), FrmMain->PageList);
    const QList<QWidget*> order = {FrmMain->ButtonListView, Preview(0), Preview(1), Preview(2), Preview(3)};
    for (QWidget* next : order) {
      Key(Qt::Key_Tab);
      QCOMPARE(Focus(), next);
    }
    Key(Qt::Key_Tab);
    QVERIFY(!order.contains(Focus()));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(Focus(), Preview(3));
  }

  // The arrow keys move the framed cell as if the previews stood side by
  // side in one grid, from the Nature preview's top-left cell.
  void arrowsMoveAcrossThePreviews_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("cell");
    const int left = Qt::Key_Left, right = Qt::Key_Right, up = Qt::Key_Up, down = Qt::Key_Down;
    QTest::newRow("Left and Up stop at the edge") << QList<int>{left, up} << 0 << 0;
    QTest::newRow("Right goes on to the next preview") << QList<int>{right, right, right} << 1 << 0;
    QTest::newRow("Left comes back") << QList<int>{right, right, right, down, left} << 0 << 5;
    QTest::newRow("Down stops at the bottom row") << QList<int>{down, down, down, right} << 0 << 7;
    QList<int> far(13, right);
    far.append(down);
    QTest::newRow("the Russian right column is the end") << far << 3 << 5;
  }

  void arrowsMoveAcrossThePreviews() {
    QFETCH(QList<int>, keys);
    QFETCH(int, variant);
    QFETCH(int, cell);
    StartByKeys(QStringLiteral("Crawl"));
    for (const int key : keys) Key(Qt::Key(key));
    QCOMPARE(Focus(), Preview(variant));
    QCOMPARE(Preview(variant)->FocusCell(), cell);
  }

  // Enter, Return or Space put the chosen thumbnail into the first slot of
  // the framed cell, with Shift into the second, as a release does: one
  // step in the journal and the undo history, the caption's marker.
  void keysPutTheChosenThumbnail_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("slot");
    const int shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
    QTest::newRow("Return") << int(Qt::Key_Return) << 0 << 0;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << keypad << 0;
    QTest::newRow("Space") << int(Qt::Key_Space) << 0 << 0;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << shift << 1;
    QTest::newRow("Shift+Enter") << int(Qt::Key_Enter) << (shift | keypad) << 1;
    QTest::newRow("Shift+Space") << int(Qt::Key_Space) << shift << 1;
  }

  void keysPutTheChosenThumbnail() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, slot);
    StartByKeys(QStringLiteral("Crawl"));
    const int human = CurrentRow(FrmMain->PageList), crawl = Button(QStringLiteral("Crawl"));
    const std::string before = StoreBytes();
    const auto filled = Slots(human, 1, 4);
    GoToAmericanCentre();
    QCOMPARE(Caption(), ' ' + Title());

    Key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(Slots(human, 1, 4),
             slot == 0 ? std::make_pair(crawl, filled.second) : std::make_pair(filled.first, crawl));
    const std::vector<TCellEdit> placed = {{human, 1, 4, slot, crawl}};
    QVERIFY(Journalled() == placed);
    QCOMPARE(Caption(), QStringLiteral("* ") + Title());
    if (slot == 0) QCOMPARE(qRed(PixelAt(Preview(1)->Picture(), 41 + 5, 41 + 5)), 10);  // Crawl's tile

    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == before);
    QCOMPARE(Caption(), ' ' + Title());
  }

  // Without a page chosen the keys place nothing.
  void keysWithoutAPagePlaceNothing() {
    MakeGame();
    Start();
    Activate();
    const std::string before = StoreBytes();
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    QCOMPARE(Focus(), Preview(0));
    Key(Qt::Key_Return);
    Key(Qt::Key_Space, Qt::ShiftModifier);
    QVERIFY(StoreBytes() == before);
    QCOMPARE(Caption(), ' ' + Title());
  }

  // The framed cell shows while a preview has the focus, in that cell only:
  // the rest of the previews and their panels are as without it, and with
  // the focus gone they are as before.
  void focusFrameShowsInTheFramedCellOnly() {
    MakeGame();
    Start();
    Activate();
    Type(QStringLiteral("Human"));
    Key(Qt::Key_Tab);
    const QList<QImage> unfocused = Panels();
    const auto framed = [](int variant, int cell) {
      return TPreviewLabel::CellRect(cell).translated(Preview(variant)->pos());
    };

    Key(Qt::Key_Tab);
    QList<QImage> shots = Panels();
    QVERIFY(DifferOnlyIn(unfocused[0], shots[0], framed(0, 0)));
    for (int v = 1; v < 4; ++v) QCOMPARE(shots[v], unfocused[v]);

    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    shots = Panels();
    QVERIFY(DifferOnlyIn(unfocused[0], shots[0], framed(0, 4)));

    for (int i = 0; i < 3; ++i) Key(Qt::Key_Right);
    shots = Panels();
    QCOMPARE(shots[0], unfocused[0]);
    QVERIFY(DifferOnlyIn(unfocused[1], shots[1], framed(1, 4)));

    for (int i = 0; i < 3; ++i) Key(Qt::Key_Tab);  // the Arabian and Russian previews, and past them
    QVERIFY(!qobject_cast<TPreviewLabel*>(Focus()));
    QCOMPARE(Panels(), unfocused);
  }

  // With the pointer on no preview, the Menu key or Shift+F10 opens the
  // cell's menu at the framed cell. It offers to put the chosen thumbnail
  // into either slot, by name; chosen with the keys, it puts it there as
  // one step.
  void cellMenuOpensAtTheFramedCell_data() {
    QTest::addColumn<QString>("thumbnail");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("entry");
    QTest::newRow("Crawl, the first slot") << "Crawl" << 0 << "Put Crawl into the first slot";
    QTest::newRow("Crawl, the second slot") << "Crawl" << 1 << "Put Crawl into the second slot";
    QTest::newRow("None, the first slot") << "None" << 0 << "Put None into the first slot (empty it)";
  }

  void cellMenuOpensAtTheFramedCell() {
    QFETCH(QString, thumbnail);
    QFETCH(int, slot);
    QFETCH(QString, entry);
    StartByKeys(thumbnail);
    const int human = CurrentRow(FrmMain->PageList), button = CurrentRow(FrmMain->ButtonListView);
    const std::string before = StoreBytes();
    QTest::mouseMove(FrmMain->windowHandle(), InWindow(FrmMain->Label7, QPoint(2, 2)));
    GoToAmericanCentre();

    Key(slot == 0 ? Qt::Key_Menu : Qt::Key_F10, slot == 0 ? Qt::NoModifier : Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->pos(), Preview(1)->mapToGlobal(TPreviewLabel::CellRect(4).center()));
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions[slot]->text(), entry);
    for (int i = 0; i <= slot; ++i) QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
    QCOMPARE(menu->activeAction(), actions[slot]);
    QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), HangBoundMs);

    QCOMPARE(slot == 0 ? Slots(human, 1, 4).first : Slots(human, 1, 4).second, button);
    const std::vector<TCellEdit> placed = {{human, 1, 4, slot, button}};
    QVERIFY(Journalled() == placed);
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == before);
  }
};

static const test::TWindowSuite<TestWindowKeyboard> Suite;

#include "window_keyboard_test.moc"
