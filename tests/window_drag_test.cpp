#include <QDrag>
#include <QTimer>
#include <QtTest>
#include <cstring>

#include "CommPanelButtons.h"
#include "FileLock.h"
#include "FormMain.h"
#include "WindowTestSupport.h"

// Thumbnails dragged onto the previews. QDrag runs a loop of its own only
// on some platforms: these run on the minimal one (window_drag_tests), and
// are skipped on the offscreen one.
class TestWindowDrag : public test::TWindowTest {
  Q_OBJECT

 private:
  // A thumbnail dragged with the left button and dropped on a widget, at a
  // position in its pixels. Once the pointer has gone far enough, QDrag runs
  // a loop of its own until the button is released: the rest of the gesture
  // comes from inside that loop.
  static void DragThumbnail(int position, const QWidget* target, QPoint at) {
    QAbstractItemView* list = FrmMain->ButtonListView;
    list->scrollTo(Entry(list, position));
    QWindow* window = FrmMain->windowHandle();
    const QPoint from = InWindow(list->viewport(), list->visualRect(Entry(list, position)).center());
    const QPoint to = InWindow(target, at);
    bool dropped = false;
    QTimer inDrag;
    QObject::connect(&inDrag, &QTimer::timeout, [&] {
      if (dropped || !list->findChild<QDrag*>()) return;  // the list's drag has begun
      dropped = true;
      QTest::mouseMove(window, to + QPoint(1, 1));
      QTest::mouseMove(window, to);
      QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    });
    inDrag.start(5);
    // The list takes the first move for the start of a drag, and begins it
    // at the next.
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    QTest::mouseMove(window, from + QPoint(0, 15));
    QTest::mouseMove(window, from + QPoint(0, 30));
    QTRY_VERIFY_WITH_TIMEOUT(dropped, HangBoundMs);
  }

 private slots:
  // A thumbnail dragged onto a preview's cell goes where a release would
  // put it: the left half of the cell takes the first slot, the right half
  // the second. One undo takes it back. A plain click on a thumbnail still
  // chooses it. (QDrag runs no loop of its own on the offscreen platform:
  // window_drag_tests runs these on the minimal one.)
  void thumbnailDropsIntoASlot_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("slot");
    QTest::newRow("left half") << 1 << QPoint(19, 5) << 0 << 0;
    QTest::newRow("right half") << 1 << QPoint(20, 5) << 0 << 1;
    QTest::newRow("cell 8, right edge") << 3 << QPoint(122, 122) << 8 << 1;
    QTest::newRow("cell 4, left edge") << 0 << QPoint(41, 41) << 4 << 0;
  }

  void thumbnailDropsIntoASlot() {
    QFETCH(int, variant);
    QFETCH(QPoint, at);
    QFETCH(int, cell);
    QFETCH(int, slot);
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) QSKIP("QDrag runs no loop here");
    StartPlacing();
    const int page = CurrentRow(FrmMain->PageList), walk = Button(QStringLiteral("Walk"));
    TCommPage expected = CommButtonMenu->Pages(page);
    expected.Cells[variant][cell][slot] = static_cast<std::int16_t>(walk);
    const std::string before = StoreBytes();
    DragThumbnail(walk, FrmMain->PreviewImage(variant), at);
    QVERIFY(std::memcmp(&CommButtonMenu->Pages(page), &expected, sizeof expected) == 0);
    Activate();  // the minimal platform gave the drag's picture the keys
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == before);

    ChooseThumbnail(Button(QStringLiteral("Attack")));
    QCOMPARE(SelectedCount(FrmMain->ButtonListView), 1);
  }

  // Drops that assign nothing: before a page is chosen, beside the
  // previews, and in a read-only run.
  void dropsThatAssignNothing() {
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) QSKIP("QDrag runs no loop here");
    MakeGame();
    Start();
    const std::string start = StoreBytes();
    DragThumbnail(5, FrmMain->PageButtonsAmer, QPoint(10, 10));
    QVERIFY(StoreBytes() == start);
    ChoosePage(QStringLiteral("Human"));
    DragThumbnail(5, FrmMain->Image15, QPoint(3, 180));
    QVERIFY(StoreBytes() == start);
    cleanup();
    const TFileLock other(MenuFile());
    const Answers given({Choose(QStringLiteral("OK"))});
    Start();
    ChoosePage(QStringLiteral("Human"));
    const std::string readOnly = StoreBytes();
    DragThumbnail(5, FrmMain->PageButtonsAmer, QPoint(10, 10));
    QVERIFY(StoreBytes() == readOnly);
  }
};

static const test::TWindowSuite<TestWindowDrag> Suite;

#include "window_drag_test.moc"
