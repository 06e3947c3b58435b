// The window against reference pictures of it, drawn with the fonts of
// Linux: what a user who asks for nothing new sees, pixel for pixel.
// Linux only: Windows draws other fonts.
#include <QDir>
#include <QtTest>

#include "CommPanelButtons.h"
#include "FormMain.h"
#include "WindowTestSupport.h"

class TestWindowPictures : public test::TWindowTest {
  Q_OBJECT

 private slots:
  // The window at its designed size, a page and a thumbnail chosen, looks
  // exactly as the reference picture made of it: nothing added to the
  // window shows while it is not asked for. A picture that differs is
  // written beside the temporary files, to be looked at.
  void windowLooksAsDesigned() {
    StartPlacing();
    Activate();
    QCOMPARE(FrmMain->size(), QSize(1126, 618));
    const QImage shot = FrmMain->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage reference =
        QImage(QStringLiteral(TAVRIN_TEST_DATA "/window.png")).convertToFormat(QImage::Format_RGB32);
    if (shot != reference) {
      const QString written = QDir::temp().filePath(QStringLiteral("tavrin-window.png"));
      shot.save(written);
      QFAIL(qPrintable(QStringLiteral("the window differs from its reference picture: see ") + written));
    }
  }

  // The tab of a user who never edits: its pixels, at start and with a
  // button chosen, are those of the window before its fields could edit.
  void buttonsTabLooksAsBefore_data() {
    QTest::addColumn<int>("line");  // -1: none chosen
    QTest::addColumn<QString>("picture");
    QTest::newRow("at start") << -1 << "buttons-tab-at-start.png";
    QTest::newRow("a button chosen") << 3 << "buttons-tab-button-chosen.png";
  }

  void buttonsTabLooksAsBefore() {
    QFETCH(int, line);
    QFETCH(QString, picture);
    MakeGame();
    Start();
    Activate();
    ShowButtonsTab();
    if (line >= 0) ClickItem(FrmMain->ButtonList, line);
    const QImage seen = FrmMain->TabSheet2->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected(QStringLiteral(TAVRIN_TEST_DATA "/") + picture);
    QVERIFY2(!expected.isNull(), qPrintable(picture));
    QCOMPARE(seen, expected.convertToFormat(QImage::Format_RGB32));
  }
};

static const test::TWindowSuite<TestWindowPictures> Suite;

#include "window_pictures_test.moc"
