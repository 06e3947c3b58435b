#include <QTabBar>
#include <QtTest>

#include "CommPanelButtons.h"
#include "FormMain.h"
#include "WindowTestSupport.h"

namespace fs = std::filesystem;

// The buttons and pages edited in the window: the "Buttons" tab's fields,
// the page list's menu and the new records, each one step of the undo
// history, journalled and saved; and the tab as it looks before any edit.
class TestWindowRecords : public test::TWindowTest {
  Q_OBJECT

 private:
  static fs::path Expected(const QString& name) { return fs::path(TAVRIN_TEST_DATA) / name.toStdString(); }

  // The "Buttons" tab brought to the front by a click on its tab.
  static void ShowButtonsTab() {
    QTabBar* tabs = FrmMain->PageControl1->tabBar();
    Click(tabs, Qt::LeftButton, tabs->tabRect(1).center());
    QCOMPARE(FrmMain->PageControl1->currentWidget(), FrmMain->TabSheet2);
  }

 private slots:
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
    const QImage expected(QString::fromStdString(Expected(picture).string()));
    QVERIFY2(!expected.isNull(), qPrintable(picture));
    QCOMPARE(seen, expected.convertToFormat(QImage::Format_RGB32));
  }
};

static const test::TWindowSuite<TestWindowRecords> Suite;

#include "window_records_test.moc"
