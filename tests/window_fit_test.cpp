#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "FormMain.h"
#include "PagePreview.h"
#include "PreviewLabel.h"
#include "WindowTestSupport.h"

// The window at other sizes than the designed 1126x618: smaller, its form
// scrolls and every control can be brought into view, the previews as large
// as ever; larger, the lists grow.
class TestWindowFit : public test::TWindowTest {
  Q_OBJECT

 private:
  // The window resized as its frame would resize it.
  static void Resize(QSize size) {
    FrmMain->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(FrmMain->size(), size, HangBoundMs);
  }

  static QWidget* Viewport() { return FrmMain->ClientScroll->viewport(); }

  // Whether the widget is wholly in view in the scrolled form.
  static bool InView(const QWidget* widget) {
    return Viewport()->rect().contains(QRect(widget->mapTo(Viewport(), QPoint()), widget->size()));
  }

  // The controls of a tab, the previews among them.
  static QList<QWidget*> Controls(QWidget* tab) {
    QList<QWidget*> controls = tab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (tab == FrmMain->TabSheet1)
      controls +=
          {FrmMain->PageButtonsNature, FrmMain->PageButtonsAmer, FrmMain->PageButtonsArab, FrmMain->PageButtonsRus};
    return controls;
  }

 private slots:
  // Every control of both tabs can be scrolled to, both its corners, and
  // keeps its size: the previews too.
  void everyControlCanBeScrolledTo_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x700") << QSize(1024, 700);
    QTest::newRow("853x533") << QSize(853, 533);
    QTest::newRow("600x400") << QSize(600, 400);
  }

  void everyControlCanBeScrolledTo() {
    QFETCH(QSize, size);
    MakeGame();
    Start();
    Resize(size);
    for (QWidget* tab : {FrmMain->TabSheet1, FrmMain->TabSheet2}) {
      FrmMain->PageControl1->setCurrentWidget(tab);
      const QList<QWidget*> controls = Controls(tab);
      QVERIFY(controls.size() >= 8);
      for (QWidget* control : controls) {
        for (const QPoint corner : {QPoint(0, 0), QPoint(control->width() - 1, control->height() - 1)}) {
          const QPoint at = control->mapTo(FrmMain->PageControl1, corner);
          FrmMain->ClientScroll->ensureVisible(at.x(), at.y(), 1, 1);
          QVERIFY2(Viewport()->rect().contains(control->mapTo(Viewport(), corner)), qPrintable(control->objectName()));
        }
      }
    }
    QCOMPARE(FrmMain->PageList->width(), 185);
    QVERIFY(FrmMain->PageList->height() >= 553);
    for (int variant = 0; variant < VariantCount; ++variant)
      QCOMPARE(FrmMain->PreviewImage(variant)->size(), QSize(PreviewSize, PreviewSize));
  }

  // Tab and the arrow keys bring the preview they go to into view, however
  // the form was scrolled.
  void keyboardBringsThePreviewsIntoView() {
    MakeGame();
    Start();
    Activate();
    Resize(QSize(500, 400));
    for (QScrollBar* bar : {FrmMain->ClientScroll->horizontalScrollBar(), FrmMain->ClientScroll->verticalScrollBar()})
      bar->setValue(bar->maximum());
    QVERIFY(!InView(FrmMain->PageButtonsNature));
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), FrmMain->PageButtonsNature);
    QVERIFY(InView(FrmMain->PageButtonsNature));
    for (int i = 0; i < 9; ++i) Key(Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), FrmMain->PageButtonsRus);
    QVERIFY(InView(FrmMain->PageButtonsRus));
  }

  // The page list, the thumbnails and the "Buttons" tab's list grow with a
  // maximised window, the previews staying where they are, and come back
  // to their designed sizes with the window.
  void listsGrowWithTheWindow() {
    MakeGame();
    Start();
    const QRect pageList(8, 24, 185, 553);
    QCOMPARE(FrmMain->PageList->geometry(), pageList);
    const QRect thumbnails = FrmMain->ButtonListView->geometry(), preview = FrmMain->PageButtonsRus->geometry();
    FrmMain->showMaximized();
    QTRY_VERIFY_WITH_TIMEOUT(FrmMain->height() > 618 + 100, HangBoundMs);
    const QSize grown = FrmMain->PageControl1->size() - QSize(1126, 618);
    QVERIFY(grown.width() > 100);
    QCOMPARE(FrmMain->PageList->geometry(), pageList.adjusted(0, 0, 0, grown.height()));
    QCOMPARE(FrmMain->ButtonListView->geometry(), thumbnails.adjusted(0, 0, grown.width(), grown.height()));
    QCOMPARE(FrmMain->PageButtonsRus->geometry(), preview);
    FrmMain->PageControl1->setCurrentWidget(FrmMain->TabSheet2);
    QCOMPARE(FrmMain->ButtonList->geometry(), pageList.adjusted(0, 0, 0, grown.height()));

    FrmMain->showNormal();
    QTRY_COMPARE_WITH_TIMEOUT(FrmMain->size(), QSize(1126, 618), HangBoundMs);
    QCOMPARE(FrmMain->ButtonList->geometry(), pageList);
    FrmMain->PageControl1->setCurrentWidget(FrmMain->TabSheet1);
    QCOMPARE(FrmMain->PageList->geometry(), pageList);
    QCOMPARE(FrmMain->ButtonListView->geometry(), thumbnails);
  }
};

static const test::TWindowSuite<TestWindowFit> Suite;

#include "window_fit_test.moc"
