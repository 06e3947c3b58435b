#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QtTest>

#include "Application.h"
#include "FormMain.h"
#include "PagePreview.h"
#include "PreviewLabel.h"
#include "StartGeometry.h"
#include "WindowTestSupport.h"

namespace fs = std::filesystem;

// The window as it opens: its state after a start-up, its look (the
// heading over the previews, the backdrops, its place on the screen), and a
// start-up that fails, with the text of the error box.
class TestWindowStartUp : public test::TWindowTest {
  Q_OBJECT

 private slots:
  void startUpState() {
    MakeGame();
    Start();
    QCOMPARE(Application()->Title(), Title());
    QCOMPARE(Caption(), ' ' + Title());
    QCOMPARE(FrmMain->PageControl1->currentWidget(), FrmMain->TabSheet1);
    QCOMPARE(FrmMain->PageControl1->tabText(0), QStringLiteral("Pages"));
    QCOMPARE(FrmMain->PageControl1->tabText(1), QStringLiteral("Buttons"));

    QCOMPARE(Count(FrmMain->PageList), 68);
    QCOMPARE(Text(FrmMain->PageList, 0), QStringLiteral("Root"));
    QCOMPARE(SelectedCount(FrmMain->PageList), 0);
    QCOMPARE(Count(FrmMain->ButtonList), 239);
    QCOMPARE(Text(FrmMain->ButtonList, 0), QStringLiteral("0 Move"));
    QCOMPARE(Text(FrmMain->ButtonList, 238), QStringLiteral("238 "));
    QCOMPARE(SelectedCount(FrmMain->ButtonList), 0);

    QCOMPARE(Count(FrmMain->ButtonListView), 240);
    QCOMPARE(Text(FrmMain->ButtonListView, 0), QStringLiteral("None"));
    QCOMPARE(Text(FrmMain->ButtonListView, 1), QStringLiteral("Move"));
    QCOMPARE(SelectedCount(FrmMain->ButtonListView), 1);
    QCOMPARE(CurrentRow(FrmMain->ButtonListView), 0);

    for (TPreviewLabel* preview :
         {FrmMain->PageButtonsNature, FrmMain->PageButtonsAmer, FrmMain->PageButtonsArab, FrmMain->PageButtonsRus})
      QVERIFY(preview->Picture().isNull());
    QCOMPARE(FrmMain->PageButtonsNature->Tag, 0);
    QCOMPARE(FrmMain->PageButtonsAmer->Tag, 1);
    QCOMPARE(FrmMain->PageButtonsArab->Tag, 2);
    QCOMPARE(FrmMain->PageButtonsRus->Tag, 3);
    // clang-format off
    const std::pair<QLabel*, const char*> captions[] = {{FrmMain->Label4, "Label4"}, {FrmMain->Label5, "Label5"},
                                                        {FrmMain->Label6, "Label6"}, {FrmMain->Label7, "Label7"},
                                                        {FrmMain->Label8, "Label8"}};
    // clang-format on
    for (const auto& [label, caption] : captions) QCOMPARE(label->text(), QString::fromLatin1(caption));
    QCOMPARE(FrmMain->Label3->text(), QStringLiteral("Nature") + QString(41, ' ') + QStringLiteral("American") +
                                          QString(36, ' ') + QStringLiteral("Arabian") + QString(38, ' ') +
                                          QStringLiteral("Russian"));
    QVERIFY(FrmMain->ButtonName->text().isEmpty());
    QCOMPARE(FrmMain->ButtonIcon->count(), 2 * Bands);
    QCOMPARE(FrmMain->ButtonIcon->currentIndex(), -1);
    QCOMPARE(FrmMain->ComboBox1->currentText(), QStringLiteral("ComboBox1"));
    QCOMPARE(FrmMain->ComboBox1->count(), 0);
  }

  // Each word of the heading stands over its preview, starting where its
  // panel starts, in the window's own font and in others.
  void headingWordsStandOverTheirPanels_data() {
    QTest::addColumn<QString>("family");  // empty: the window's own font
    QTest::addColumn<int>("pointSize");
    QTest::newRow("the window's font") << QString() << 0;
    QTest::newRow("a larger serif font") << "DejaVu Serif" << 12;
    QTest::newRow("a small fixed-pitch font") << "DejaVu Sans Mono" << 7;
  }

  void headingWordsStandOverTheirPanels() {
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    MakeGame();
    Start();
    QLabel* heading = FrmMain->Label3;
    if (!family.isEmpty()) heading->setFont(QFont(family, pointSize));
    QVERIFY(family.isEmpty() || QFontInfo(heading->font()).family() == family);
    // The heading's row of the tab, from the heading's left edge to the
    // tab's right edge.
    const QRect row(heading->x(), heading->y(), FrmMain->TabSheet1->width() - heading->x(), heading->height());
    const QImage shot = FrmMain->TabSheet1->grab(row).toImage();
    const QColor face = shot.pixelColor(0, 0);
    // The runs of columns with ink, apart by more than a few pixels.
    QList<std::pair<int, int>> words;
    for (int x = 0; x < shot.width(); ++x) {
      bool ink = false;
      for (int y = 0; y < shot.height() && !ink; ++y) ink = shot.pixelColor(x, y) != face;
      if (!ink) continue;
      if (!words.isEmpty() && x - words.back().second <= 8)
        words.back().second = x;
      else
        words.append({x, x});
    }
    const QWidget* panels[] = {FrmMain->Panel1, FrmMain->Panel2, FrmMain->Panel3, FrmMain->Panel4};
    QCOMPARE(words.size(), 4);
    for (int i = 0; i < 4; ++i) {
      const int panelLeft = panels[i]->x() - heading->x(), panelRight = panelLeft + panels[i]->width();
      QVERIFY2(std::abs(words[i].first - panelLeft) <= 2,
               qPrintable(
                   QStringLiteral("word %1 starts at %2, its panel at %3").arg(i).arg(words[i].first).arg(panelLeft)));
      QVERIFY(words[i].second < panelRight);
    }
    // The heading is tall enough for the font and stays above the panels.
    QVERIFY(heading->height() >= QFontMetrics(heading->font()).height());
    QVERIFY(heading->geometry().bottom() < FrmMain->Panel1->y());
  }

  // Each panel shows one whole command-panel frame of its backdrop and
  // nothing of a neighbouring frame: past the frame's width (that of the
  // Nature picture, which holds one frame) the tab's face shows.
  void backdropsShowOneFrame() {
    MakeGame();
    Start();
    const int frameWidth = FrmMain->Image4->width();
    const QWidget* panels[] = {FrmMain->Panel1, FrmMain->Panel2, FrmMain->Panel3, FrmMain->Panel4};
    const QImage tab = FrmMain->TabSheet1->grab().toImage();
    const QColor face = tab.pixelColor(FrmMain->Panel2->x() - 3, FrmMain->Panel2->y() + 100);  // between two panels
    for (const QWidget* panel : panels) {
      const QRect shown = panel->geometry();
      QVERIFY(tab.pixelColor(shown.left() + frameWidth / 2, shown.top() + 100) != face);
      for (int x = frameWidth; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y)
          QVERIFY2(tab.pixelColor(shown.left() + x, shown.top() + y) == face,
                   qPrintable(panel->objectName() + QStringLiteral(" at %1, %2").arg(x).arg(y)));
    }
  }

  // The window's first place: the designed size where the available area
  // holds it, else bounded to the area; centred on the area.
  void startGeometryFitsTheAvailableArea_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("start");
    QTest::newRow("larger") << QRect(0, 0, 1280, 800) << QRect(77, 91, 1126, 618);
    QTest::newRow("the same size, elsewhere") << QRect(100, 50, 1126, 618) << QRect(100, 50, 1126, 618);
    QTest::newRow("too narrow") << QRect(0, 0, 1024, 768) << QRect(0, 75, 1024, 618);
    QTest::newRow("too low, a second screen") << QRect(1280, 20, 1366, 600) << QRect(1400, 20, 1126, 600);
    QTest::newRow("1280x800 at 1.5") << QRect(0, 0, 853, 533) << QRect(0, 0, 853, 533);
  }

  void startGeometryFitsTheAvailableArea() {
    QFETCH(QRect, available);
    QFETCH(QRect, start);
    QCOMPARE(StartGeometry(QSize(1126, 618), available), start);
  }

  // The window opens centred on the screen at its designed size; on a
  // screen too small for that (window_small_screen_tests), it fills the
  // screen's available area, frame and all, its previews as large as ever.
  void windowOpensOnTheScreen() {
    MakeGame();
    Start();
    const QRect screen = FrmMain->screen()->availableGeometry();
    const QRect frame = FrmMain->frameGeometry();
    if (screen.width() >= 1126 && screen.height() >= 618) {
      QCOMPARE(FrmMain->size(), QSize(1126, 618));
      const QPoint off = frame.center() - screen.center();
      QVERIFY2(std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2,
               qPrintable(QStringLiteral("window from %1, %2 to %3, %4")
                              .arg(frame.left())
                              .arg(frame.top())
                              .arg(frame.right())
                              .arg(frame.bottom())));
    } else {
      QTRY_COMPARE_WITH_TIMEOUT(FrmMain->frameGeometry(), screen, HangBoundMs);
    }
    for (int variant = 0; variant < VariantCount; ++variant)
      QCOMPARE(FrmMain->PreviewImage(variant)->size(), QSize(PreviewSize, PreviewSize));
  }

  void failedStartUpShowsTheErrorBoxAndOpensTheWindow() {
    MakeGame(false);
    BoxSeen box;
    const Answers answers({Choose(QStringLiteral("OK"), &box)});
    Start();
    const QString sheet = QStringOfPath(Dir() / "interface" / "SGUI" / "Amer" / "buttons.png");
    QCOMPARE(answers.Given(), 1u);
    QCOMPARE(box.title, Title());
    QCOMPARE(box.text, QStringLiteral("Cannot open file ") + sheet + '.');
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY(FrmMain->isVisible());
    QCOMPARE(Count(FrmMain->PageList), 0);
    QCOMPARE(Count(FrmMain->ButtonList), 0);
    QCOMPARE(Count(FrmMain->ButtonListView), 0);
    // The store was loaded before the sheets failed, and is saved at exit.
    cleanup();
    QCOMPARE(fs::file_size(Dir() / "interface" / "CommButtons.dat"), std::uintmax_t{41503});
  }

  void errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("letter") << "File not found" << "File not found.";
    QTest::newRow("digit") << "I/O error 32" << "I/O error 32.";
    QTest::newRow("full stop") << "Done." << "Done.";
    QTest::newRow("comma sorts before") << "a," << "a,";
    QTest::newRow("slash sorts after") << "/tmp/" << "/tmp/.";
    QTest::newRow("empty") << "" << "";
    // clang-format on
  }

  void errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
  }
};

static const test::TWindowSuite<TestWindowStartUp> Suite;

#include "window_startup_test.moc"
