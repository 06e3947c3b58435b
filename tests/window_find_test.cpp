#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <climits>

#include "CommPanelButtons.h"
#include "FormMain.h"
#include "MenuFind.h"
#include "WindowTestSupport.h"

// The find bar: its search by name (folded as the type-ahead folds) and by
// number, the search in slices with steps that wait for hits not found
// yet, and the bar in the window, driven by its keys.
class TestWindowFind : public test::TWindowTest {
  Q_OBJECT

 private:
  // The hit as the bar names it.
  static QString Named(TMenuFind::THit hit) {
    return (hit.Kind == TMenuFind::TKind::Page ? QStringLiteral("page ") : QStringLiteral("button ")) +
           QString::number(hit.Number);
  }

  // The hits of a search that is done, in the order the steps go.
  static QStringList Hits(TMenuFind& find) {
    QStringList hits;
    for (int i = 0; i < find.HitCount(); ++i, find.Step(true)) hits.append(Named(*find.Current()));
    return hits;
  }

  // The text typed in the window, one key at a time.
  static void Type(const QString& text) {
    for (const QChar c : text) QTest::keyClick(FrmMain->windowHandle(), c.toLatin1());
  }

  // What the window shows as chosen: the page, or the thumbnail.
  static QString Chosen(TMenuFind::TKind kind) {
    return kind == TMenuFind::TKind::Page ? QStringLiteral("page %1").arg(CurrentRow(FrmMain->PageList) + 1)
                                          : QStringLiteral("button %1").arg(CurrentRow(FrmMain->ButtonListView));
  }

 private slots:
  void findsByNameAndNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("hits");
    QTest::addColumn<QString>("status");  // of the first hit
    const auto none = QStringList();
    const QString noHit = QStringLiteral("no hit");
    QTest::newRow("a part of a name") << "tac" << QStringList{"button 1"} << "button 1: 1 of 1 hit";
    QTest::newRow("any case") << "ATTACK" << QStringList{"button 1"} << "button 1: 1 of 1 hit";
    QTest::newRow("pages, then buttons") << "o" << QStringList{"page 1", "page 4", "button 5", "button 6"}
                                         << "page 1: 1 of 4 hits";
    QTest::newRow("\u00E9 finds \u00C9") << QString::fromUtf8("\u00E9t\u00E9") << QStringList{"page 2", "button 2"}
                                         << "page 2: 1 of 2 hits";
    QTest::newRow("\u00C9 finds \u00E9") << QString::fromUtf8("\u00C9T\u00C9") << QStringList{"page 2", "button 2"}
                                         << "page 2: 1 of 2 hits";
    QTest::newRow("\u0160 finds \u0161") << QString::fromUtf8("\u0160k") << QStringList{"button 3"}
                                         << "button 3: 1 of 1 hit";
    QTest::newRow("\u0161 finds \u0160") << QString::fromUtf8("\u0161n") << QStringList{"page 4"}
                                         << "page 4: 1 of 1 hit";
    QTest::newRow("\u00FF finds \u0178") << QString::fromUtf8("\u00FF") << QStringList{"button 4", "button 5"}
                                         << "button 4: 1 of 2 hits";
    QTest::newRow("\u0178 finds \u00FF") << QString::fromUtf8("\u0178o") << QStringList{"button 5"}
                                         << "button 5: 1 of 1 hit";
    QTest::newRow("digits are a part of a name") << "41" << QStringList{"button 6"} << "button 6: 1 of 1 hit";
    QTest::newRow("#: page and button") << "#2" << QStringList{"page 2", "button 2"} << "page 2 of 4";
    QTest::newRow("#: a button only") << "#6" << QStringList{"button 6"} << "button 6 of 6";
    QTest::newRow("page") << " Page  3 " << QStringList{"page 3"} << "page 3 of 4";
    QTest::newRow("button, #") << "BUTTON #5" << QStringList{"button 5"} << "button 5 of 6";
    QTest::newRow("past the pages") << "page 5" << none << noHit;
    QTest::newRow("number 0") << "#0" << none << noHit;
    QTest::newRow("a number too large for any menu") << "#99999999999" << none << noHit;
    QTest::newRow("in no name") << "zq" << none << noHit;
    QTest::newRow("a Windows-1252 character in no name") << QString::fromUtf8("\u20AC") << none << noHit;
    QTest::newRow("a character no name can hold") << QString::fromUtf8("\u2713") << none << noHit;
    QTest::newRow("longer than any name") << QString(51, u'a') << none << noHit;
    QTest::newRow("nothing") << "" << none << "";
  }

  void findsByNameAndNumber() {
    QFETCH(QString, text);
    QFETCH(QStringList, hits);
    QFETCH(QString, status);
    TCommButtonMenu store;
    test::LoadNamed(store, {"Root", "\xC9t\xE9", "Human", "\x8Anow"},
                    {"Attack", "\xE9T\xC9 x", "\x9AKIP", "ye\x9F", "\xFFolk", "Move 41"});
    TMenuFind find;
    find.Start(store, text);
    QVERIFY(find.Scan(INT_MAX));
    QCOMPARE(find.Status(), status);
    QCOMPARE(Hits(find), hits);
    if (hits.isEmpty()) QVERIFY(!find.Current());
  }

  // A search looked at a few names at a time: the first hit is chosen when
  // found, a step past the hits found waits for the next, a step back from
  // the first for the last, and the count says "so far" until the end.
  void stepsWaitForHitsNotFoundYet() {
    TCommButtonMenu store;
    test::LoadNamed(store, {"x", "a1", "x", "a2", "x", "a3"}, {"b", "ab"});
    TMenuFind find;
    find.Start(store, QStringLiteral("A"));
    QVERIFY(!find.Scan(1));
    QCOMPARE(find.Status(), QStringLiteral("searching\u2026"));
    find.Step(true);  // nothing chosen yet: no step
    QVERIFY(!find.Scan(2));
    QCOMPARE(find.Status(), QStringLiteral("page 2: 1 of 1 hit so far"));
    find.Step(true);
    find.Step(true);
    QCOMPARE(Named(*find.Current()), QStringLiteral("page 2"));
    QVERIFY(!find.Scan(2));
    QCOMPARE(find.Status(), QStringLiteral("page 4: 2 of 2 hits so far"));
    QVERIFY(!find.Scan(2));
    QCOMPARE(find.Status(), QStringLiteral("page 6: 3 of 3 hits so far"));
    find.Step(false);
    find.Step(false);
    find.Step(false);  // from the first hit back to the last, when it is found
    QCOMPARE(Named(*find.Current()), QStringLiteral("page 2"));
    QVERIFY(find.Scan(2));
    QCOMPARE(find.Status(), QStringLiteral("button 2: 4 of 4 hits"));
    find.Step(true);  // round to the first
    QCOMPARE(Named(*find.Current()), QStringLiteral("page 2"));
  }

  // Ctrl+F shows the bar between the previews and the thumbnails, which
  // give it their top; Escape hides it, and the window is as it was, the
  // thumbnails where they were and the page list in the keyboard's focus.
  void findBarOpensAndClosesLeavingTheWindowAsItWas() {
    MakeGame();
    Start();
    Activate();
    const QRect thumbnails = FrmMain->ButtonListView->geometry();
    const QImage before = FrmMain->grab().toImage();
    QVERIFY(FrmMain->FindBar->isHidden());

    Keys(QKeySequence(Qt::CTRL | Qt::Key_F));
    QVERIFY(FrmMain->FindBar->isVisible());
    QCOMPARE(QApplication::focusWidget(), FrmMain->FindBar->Text());
    const QRect bar = FrmMain->FindBar->geometry(), shrunk = FrmMain->ButtonListView->geometry();
    QVERIFY(bar.top() > FrmMain->Panel1->geometry().bottom());
    QCOMPARE(bar.top(), thumbnails.top());
    QVERIFY(shrunk.top() > bar.bottom());
    QCOMPARE(shrunk.bottom(), thumbnails.bottom());
    QCOMPARE(shrunk.left(), thumbnails.left());
    QCOMPARE(shrunk.width(), thumbnails.width());
    // It follows the window's size as the thumbnails do.
    FrmMain->resize(FrmMain->size() + QSize(40, 30));
    QTRY_COMPARE_WITH_TIMEOUT(FrmMain->ButtonListView->geometry(), shrunk.adjusted(0, 0, 40, 30), HangBoundMs);
    QCOMPARE(FrmMain->FindBar->width(), FrmMain->ButtonListView->width());
    FrmMain->resize(FrmMain->size() - QSize(40, 30));
    QTRY_COMPARE_WITH_TIMEOUT(FrmMain->ButtonListView->geometry(), shrunk, HangBoundMs);

    Key(Qt::Key_Escape);
    QVERIFY(FrmMain->FindBar->isHidden());
    QCOMPARE(FrmMain->ButtonListView->geometry(), thumbnails);
    QCOMPARE(QApplication::focusWidget(), FrmMain->PageList);
    QCOMPARE(FrmMain->grab().toImage(), before);
  }

  // Typing finds, F3 and Enter step on, Shift+F3 and Shift+Enter back,
  // round the ends; each hit is chosen where the window shows it, and the
  // bar says which it is.
  void findBarStepsThroughTheHits() {
    MakeGame();
    Start();
    Activate();
    // The hits of "at", by Qt's own comparison of the names shown.
    QList<std::pair<TMenuFind::TKind, QString>> expected;
    for (int row = 0; row < Count(FrmMain->PageList); ++row)
      if (Text(FrmMain->PageList, row).contains(QStringLiteral("at"), Qt::CaseInsensitive))
        expected.append({TMenuFind::TKind::Page, QStringLiteral("page %1").arg(row + 1)});
    for (int row = 1; row < Count(FrmMain->ButtonListView); ++row)
      if (Text(FrmMain->ButtonListView, row).contains(QStringLiteral("at"), Qt::CaseInsensitive))
        expected.append({TMenuFind::TKind::Button, QStringLiteral("button %1").arg(row)});
    QVERIFY(expected.size() > 2);
    QVERIFY(expected.front().first != expected.back().first);  // pages and buttons both
    const auto shows = [&](int hit) {
      const auto& [kind, named] = expected[hit];
      return Chosen(kind) == named && FrmMain->FindBar->Status()->text() ==
                                          named + QStringLiteral(": %1 of %2 hits").arg(hit + 1).arg(expected.size());
    };

    Keys(QKeySequence(Qt::CTRL | Qt::Key_F));
    Type(QStringLiteral("aT"));
    QTRY_VERIFY_WITH_TIMEOUT(shows(0), HangBoundMs);
    Key(Qt::Key_F3);
    QVERIFY(shows(1));
    Key(Qt::Key_Return);
    QVERIFY(shows(2));
    Key(Qt::Key_F3, Qt::ShiftModifier);
    QVERIFY(shows(1));
    Key(Qt::Key_Enter, Qt::ShiftModifier);
    QVERIFY(shows(0));
    Key(Qt::Key_F3, Qt::ShiftModifier);  // round to the last
    QVERIFY(shows(static_cast<int>(expected.size()) - 1));
    Key(Qt::Key_F3);  // round to the first
    QVERIFY(shows(0));
    QCOMPARE(QApplication::focusWidget(), FrmMain->FindBar->Text());

    // Ctrl+F again selects the text, which typing replaces: by number.
    Keys(QKeySequence(Qt::CTRL | Qt::Key_F));
    Type(QStringLiteral("#41"));
    QTRY_COMPARE_WITH_TIMEOUT(FrmMain->FindBar->Status()->text(),
                              QStringLiteral("page 41 of %1").arg(Count(FrmMain->PageList)), HangBoundMs);
    QCOMPARE(Chosen(TMenuFind::TKind::Page), QStringLiteral("page 41"));
    Key(Qt::Key_F3);
    QCOMPARE(FrmMain->FindBar->Status()->text(),
             QStringLiteral("button 41 of %1").arg(Count(FrmMain->ButtonListView) - 1));
    QCOMPARE(Chosen(TMenuFind::TKind::Button), QStringLiteral("button 41"));

    Keys(QKeySequence(Qt::CTRL | Qt::Key_F));
    Type(QStringLiteral("zqzq"));
    QTRY_COMPARE_WITH_TIMEOUT(FrmMain->FindBar->Status()->text(), QStringLiteral("no hit"), HangBoundMs);
    QCOMPARE(Chosen(TMenuFind::TKind::Button), QStringLiteral("button 41"));  // left as it was

    // Closed, F3 shows the bar again and steps through its text's hits.
    Key(Qt::Key_Escape);
    Keys(QKeySequence(Qt::CTRL | Qt::Key_F));
    Type(QStringLiteral("page 2"));
    Key(Qt::Key_Escape);
    QVERIFY(FrmMain->FindBar->isHidden());
    SetCurrentRow(FrmMain->PageList, 0);
    Key(Qt::Key_F3);
    QVERIFY(FrmMain->FindBar->isVisible());
    QCOMPARE(Chosen(TMenuFind::TKind::Page), QStringLiteral("page 2"));
  }
};

static const test::TWindowSuite<TestWindowFind> Suite;

#include "window_find_test.moc"
