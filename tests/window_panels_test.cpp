#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>
#include <fstream>

#include "CommPanelButtons.h"
#include "FormMain.h"
#include "MenuUses.h"
#include "PreviewLabel.h"
#include "SidePanel.h"
#include "UniformListView.h"
#include "WindowTestSupport.h"

namespace fs = std::filesystem;

// The side panels of the "Pages" tab: where a button is used and what opens
// a page, asked from the menus of a thumbnail and of a page's line; the
// menu's problems (F8), following the edits; a chosen line showing its page
// with the cell flashed; and the window as it was once they are closed.
class TestWindowPanels : public test::TWindowTest {
  Q_OBJECT

 private:
  static QStringList Lines(const TSidePanel* panel) {
    QStringList lines;
    for (int row = 0; row < Count(panel->List()); ++row) lines.append(Text(panel->List(), row));
    return lines;
  }

  static QString Status(const TSidePanel* panel) { return panel->Status()->text(); }

  // The menu that a click or a key opened, once it shows; null when none
  // does.
  static QMenu* OpenedMenu() {
    const auto opened = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    return QTest::qWaitFor([&] { return opened() != nullptr; }, HangBoundMs) ? opened() : nullptr;
  }

  static QStringList Entries(const QMenu* menu) {
    QStringList entries;
    for (const QAction* action : menu->actions()) entries.append(action->text());
    return entries;
  }

  // The first entry of the open menu chosen with the keys.
  static void ChooseFirstEntry() {
    QMenu* menu = OpenedMenu();
    QVERIFY(menu);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), HangBoundMs);
  }

  // The menu of a list's entry, opened with the right button.
  static void RightClickItem(QAbstractItemView* list, int row) {
    list->scrollTo(Entry(list, row));
    Click(list->viewport(), Qt::RightButton, list->visualRect(Entry(list, row)).center());
  }

  // The problems panel opened with F8, once its first check is over.
  static void OpenProblems() {
    Key(Qt::Key_F8);
    QVERIFY(FrmMain->ProblemsPanel->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!Status(FrmMain->ProblemsPanel).startsWith(QStringLiteral("Checking")), HangBoundMs);
  }

  // A page number as the lines give it, from its 0-based row.
  static QString PageNumber(int row) { return QString::number(row + 1); }

  // A preview as it shows on the screen, backdrop and flash included.
  static QImage Shown(QWidget* preview) { return preview->grab().toImage(); }

  // The preview flashes the cell, and then shows again exactly what it
  // showed without the flash.
  static void ExpectFlash(TPreviewLabel* preview, int cell, const QImage& unflashed) {
    QCOMPARE(preview->Flashing(), cell);
    const QImage flashed = Shown(preview);
    const QRect area(cell % 3 * 41, cell / 3 * 41, 41, 41);
    QVERIFY(flashed.copy(area) != unflashed.copy(area));
    QImage outside = flashed;
    QPainter(&outside).drawImage(area, unflashed.copy(area));
    QVERIFY(outside == unflashed);  // the other cells untouched
    QTRY_COMPARE_WITH_TIMEOUT(preview->Flashing(), -1, HangBoundMs);
    QVERIFY(Shown(preview) == unflashed);
  }

 private slots:
  // A thumbnail's menu (right button) asks where its button is used: every
  // place, with its page's name; a line chosen shows its page and flashes
  // the cell; Escape closes the panel and gives the focus back.
  void whereIsAButtonUsed() {
    StartPlacing();
    Activate();
    const int human = CurrentRow(FrmMain->PageList), crawl = Button(QStringLiteral("Crawl"));
    Click(FrmMain->PageButtonsArab, Qt::RightButton, QPoint(100, 100));  // cell 8, slot 1
    const QImage unflashed = Shown(FrmMain->PageButtonsArab);
    ChoosePage(QStringLiteral("Soldier"));

    RightClickItem(FrmMain->ButtonListView, crawl);
    QMenu* menu = OpenedMenu();
    QVERIFY(menu);
    QCOMPARE(Entries(menu), QStringList{QStringLiteral("Where is Crawl used?")});
    ChooseFirstEntry();
    TSidePanel* panel = FrmMain->UsesPanel;
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->Heading()->text(), QStringLiteral("Where is button %1 Crawl used?").arg(crawl));
    QStringList expected;
    for (const TCellPlace& place : ButtonPlaces(*CommButtonMenu, crawl))
      expected.append(QStringLiteral("page %1 %2 cell %3 slot %4 (%5)")
                          .arg(PageNumber(place.Page), QLatin1String(VariantNames[place.Variant]))
                          .arg(place.Cell)
                          .arg(place.Slot)
                          .arg(Text(FrmMain->PageList, place.Page)));
    QCOMPARE(Lines(panel), expected);
    QCOMPARE(Status(panel), QStringLiteral("%1 places").arg(expected.size()));
    const int mine = static_cast<int>(
        expected.indexOf(QStringLiteral("page %1 Arabian cell 8 slot 1 (Human)").arg(PageNumber(human))));
    QVERIFY(mine >= 0);

    ClickItem(panel->List(), mine);
    QCOMPARE(CurrentRow(FrmMain->PageList), human);
    ExpectFlash(FrmMain->PageButtonsArab, 8, unflashed);

    QCOMPARE(QApplication::focusWidget(), panel->List());
    Key(Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    QCOMPARE(QApplication::focusWidget(), FrmMain->ButtonListView);
  }

  // The menus of the lists open from the keyboard at their current entry
  // (the pointer on no preview), the page's with the page's edits after its
  // questions; the page's asks what opens the page: the
  // buttons that open it, then the pages whose parent it is. A line of a
  // page shows the page, one of a button chooses its thumbnail.
  void listMenusFromTheKeyboard_data() {
    QTest::addColumn<bool>("pages");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("thumbnails, Menu") << false << int(Qt::Key_Menu) << 0;
    QTest::newRow("thumbnails, Shift+F10") << false << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("pages, Menu") << true << int(Qt::Key_Menu) << 0;
    QTest::newRow("pages, Shift+F10") << true << int(Qt::Key_F10) << int(Qt::ShiftModifier);
  }

  void listMenusFromTheKeyboard() {
    QFETCH(bool, pages);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    MakeGame();
    Start();
    const int human = RowOf(FrmMain->PageList, QStringLiteral("Human"));
    const int soldier = RowOf(FrmMain->PageList, QStringLiteral("Soldier"));
    const int walk = Button(QStringLiteral("Walk"));
    CommButtonMenu->Buttons(walk - 1).NextPage = static_cast<std::uint16_t>(human + 1);
    Activate();
    ChooseThumbnail(Button(QStringLiteral("Crawl")));
    if (pages) ChoosePage(QStringLiteral("Human"));
    QCOMPARE(QApplication::focusWidget(), pages ? static_cast<QWidget*>(FrmMain->PageList) : FrmMain->ButtonListView);

    Key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QMenu* menu = OpenedMenu();
    QVERIFY(menu);
    const QStringList entries = pages ? QStringList{QStringLiteral("What opens Human?"),
                                                    QStringLiteral("Restore the default page"),
                                                    QString(),
                                                    QStringLiteral("&Rename\u2026"),
                                                    QStringLiteral("Set the &parent\u2026"),
                                                    QStringLiteral("&New page")}
                                      : QStringList{QStringLiteral("Where is Crawl used?")};
    QCOMPARE(Entries(menu), entries);
    ChooseFirstEntry();
    TSidePanel* panel = FrmMain->UsesPanel;
    QVERIFY(panel->isVisible());
    if (!pages) {
      QCOMPARE(panel->Heading()->text(),
               QStringLiteral("Where is button %1 Crawl used?").arg(Button(QStringLiteral("Crawl"))));
      return;
    }
    QCOMPARE(panel->Heading()->text(), QStringLiteral("What opens page %1 Human?").arg(PageNumber(human)));
    const QStringList lines = Lines(panel);
    const QString walkLine = QStringLiteral("button %1 Walk opens it").arg(walk);
    const QString soldierLine = QStringLiteral("page %1 Soldier has it as parent").arg(PageNumber(soldier));
    QVERIFY2(lines.contains(walkLine) && lines.contains(soldierLine), qPrintable(lines.join('\n')));
    QVERIFY(lines.indexOf(walkLine) < lines.indexOf(soldierLine));  // the buttons first

    // Enter on the page's line, then a click on the button's.
    QCOMPARE(QApplication::focusWidget(), panel->List());
    QCOMPARE(CurrentRow(panel->List()), 0);
    for (qsizetype row = 0; row < lines.indexOf(soldierLine); ++row) Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    QCOMPARE(CurrentRow(FrmMain->PageList), soldier);
    ClickItem(panel->List(), static_cast<int>(lines.indexOf(walkLine)));
    QCOMPARE(CurrentRow(FrmMain->ButtonListView), walk);
    QCOMPARE(SelectedCount(FrmMain->ButtonListView), 1);
  }

  // F8 lists the problems as the check writes them, the buttons' images
  // checked against the sheets loaded; each edit, undo included, changes
  // only the lines of its page; a line chosen shows its page with the cell
  // flashed, or chooses its button's thumbnail. F8 again closes the panel.
  void problemsFollowTheEdits() {
    MakeGame();
    Start();
    const int human = RowOf(FrmMain->PageList, QStringLiteral("Human")), crawl = Button(QStringLiteral("Crawl"));
    CommButtonMenu->Pages(human).Cells[2][8][1] = 32767;
    CommButtonMenu->Buttons(crawl - 1).ImageIndex = 45;
    CommButtonMenu->Buttons(crawl - 1).Half = 1;  // a half button, at home in a second slot
    Activate();
    ChoosePage(QStringLiteral("Human"));
    const QImage unflashed = Shown(FrmMain->PageButtonsArab);
    OpenProblems();
    TSidePanel* panel = FrmMain->ProblemsPanel;
    const QString page = QStringLiteral("page ") + PageNumber(human);
    const QString outside =
        page +
        QStringLiteral(" Arabian cell 8 slot 1: button 32767 is outside 0..%1").arg(CommButtonMenu->ButtonCount());
    const QString image =
        QStringLiteral("button %1 ImageIndex: image 45 is past the images of Amer (40), Arab (40), Rus (40)")
            .arg(crawl);
    const QStringList found = Lines(panel);
    QVERIFY2(found.contains(outside) && found.contains(image), qPrintable(found.join('\n')));
    QCOMPARE(Status(panel), QStringLiteral("%1 problems").arg(found.size()));

    // The model tells the views of the lines that changed, never of a new
    // list.
    QAbstractItemModel* lines = panel->List()->model();
    const QSignalSpy resets(lines, &QAbstractItemModel::modelReset);
    const QSignalSpy inserted(lines, &QAbstractItemModel::rowsInserted);
    const QSignalSpy removed(lines, &QAbstractItemModel::rowsRemoved);
    ChooseThumbnail(crawl);
    Click(FrmMain->PageButtonsArab, Qt::RightButton, QPoint(100, 100));  // Crawl over 32767
    QStringList expected = found;
    const qsizetype at = expected.indexOf(outside);
    expected.removeAt(at);
    QCOMPARE(Lines(panel), expected);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.last().at(1).toInt(), at);
    QCOMPARE(removed.last().at(2).toInt(), at);

    Click(FrmMain->PageButtonsArab, Qt::LeftButton, QPoint(5, 5));  // Crawl a second time in the variant
    const QString twice =
        page + QStringLiteral(" Arabian cell 8 slot 1: button %1 is also in cell 0 slot 0").arg(crawl);
    QVERIFY2(Lines(panel).contains(twice), qPrintable(Lines(panel).join('\n')));
    QCOMPARE(Lines(panel).size(), found.size());
    QCOMPARE(inserted.count(), 1);
    Keys(QKeySequence::Undo);
    Keys(QKeySequence::Undo);
    QCOMPARE(Lines(panel), found);
    QCOMPARE(Status(panel), QStringLiteral("%1 problems").arg(found.size()));
    QCOMPARE(resets.count(), 0);

    // A cell's line by a click, a button's by the keys.
    ChoosePage(QStringLiteral("Soldier"));
    ClickItem(panel->List(), static_cast<int>(found.indexOf(outside)));
    QCOMPARE(CurrentRow(FrmMain->PageList), human);
    ExpectFlash(FrmMain->PageButtonsArab, 8, unflashed);
    ChooseThumbnail(0);
    ClickItem(panel->List(), 0);
    for (qsizetype row = 0; row < found.indexOf(image); ++row) Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    QCOMPARE(CurrentRow(FrmMain->ButtonListView), crawl);

    Key(Qt::Key_F8);
    QVERIFY(!panel->isVisible());
  }

  // The first check of a million pages and a million buttons runs in
  // slices: the window takes timer events and edits meanwhile, and the
  // pages edited during the check are checked again at its end.
  void firstCheckOfAMillionRecordsKeepsTheWindowLive() {
    MakeGame();
    constexpr std::int32_t Records = 1'000'000;
    {
      // Zero records, sound against the sheets, but for the last page's
      // name.
      std::ofstream out(MenuFile(), std::ios::binary);
      out.write(reinterpret_cast<const char*>(&Records), sizeof Records);
      out.write(reinterpret_cast<const char*>(&Records), sizeof Records);
      out.seekp(static_cast<std::streamoff>(8 + sizeof(TCommPage) * (Records - 1) + offsetof(TCommPage, Name)));
      out.put(51);
      QVERIFY(out);
    }
    fs::resize_file(MenuFile(), 8 + (sizeof(TCommPage) + sizeof(TCommButton)) * Records);
    Start();
    Activate();
    ClickItem(FrmMain->PageList, 0);
    ChooseThumbnail(1);

    Key(Qt::Key_F8);
    QVERIFY(Status(FrmMain->ProblemsPanel).startsWith(QStringLiteral("Checking\u2026")));
    // A timer fires between the slices of the check: once the check has
    // passed the first page, it edits the page.
    QString seenByTimer;
    QTimer timer;
    connect(&timer, &QTimer::timeout, FrmMain, [&] {
      seenByTimer = Status(FrmMain->ProblemsPanel);
      if (seenByTimer == QStringLiteral("Checking\u2026 0%")) return;
      timer.stop();
      // Button 1 twice in the American variant of the first page.
      Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(5, 5));
      Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(46, 5));
    });
    timer.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(!Status(FrmMain->ProblemsPanel).startsWith(QStringLiteral("Checking")), HangBoundMs);
    QVERIFY2(seenByTimer.startsWith(QStringLiteral("Checking\u2026")), qPrintable(seenByTimer));
    QCOMPARE(Lines(FrmMain->ProblemsPanel),
             QStringList({QStringLiteral("page 1 American cell 1 slot 0: button 1 is also in cell 0 slot 0"),
                          QStringLiteral("page 1000000 Name: length byte 51 is above 50")}));
  }

  // Open, the panels stand right of the previews and under the page's id,
  // the thumbnails and the find bar giving up their width; closed again, the
  // window is as it was, pixel for pixel.
  void closedPanelsLeaveTheWindowAsItWas() {
    MakeGame();
    Start();
    Activate();
    const int crawl = Button(QStringLiteral("Crawl"));
    ChooseThumbnail(crawl);
    ChoosePage(QStringLiteral("Human"));
    const QImage before = FrmMain->grab().toImage();
    const QRect thumbnails = FrmMain->ButtonListView->geometry();

    OpenProblems();
    RightClickItem(FrmMain->ButtonListView, crawl);
    ChooseFirstEntry();
    QVERIFY(FrmMain->UsesPanel->isVisible() && FrmMain->ProblemsPanel->isVisible());
    const auto onTab = [](const QWidget* w) { return QRect(w->mapTo(FrmMain->TabSheet1, QPoint()), w->size()); };
    const QRect uses = onTab(FrmMain->UsesPanel), problems = onTab(FrmMain->ProblemsPanel);
    QVERIFY(uses.bottom() < problems.top());
    for (const QRect& panel : {uses, problems}) {
      for (const QWidget* kept :
           std::initializer_list<const QWidget*>{FrmMain->Panel1, FrmMain->Panel2, FrmMain->Panel3, FrmMain->Panel4,
                                                 FrmMain->Label7, FrmMain->ButtonListView})
        QVERIFY2(!panel.intersects(kept->geometry()), qPrintable(kept->objectName()));
      QVERIFY(panel.right() < FrmMain->TabSheet1->width());
      QVERIFY(panel.bottom() < FrmMain->TabSheet1->height());
    }
    QCOMPARE(FrmMain->ButtonListView->geometry().topLeft(), thumbnails.topLeft());
    QCOMPARE(FrmMain->ButtonListView->height(), thumbnails.height());
    // The find bar over the thumbnails gives up the same width.
    Keys(QKeySequence::Find);
    QVERIFY(FrmMain->FindBar->isVisible());
    QVERIFY(!onTab(FrmMain->FindBar).intersects(uses) && !onTab(FrmMain->FindBar).intersects(problems));
    Key(Qt::Key_Escape);  // the find bar
    QVERIFY(FrmMain->FindBar->isHidden() && FrmMain->UsesPanel->isVisible());

    Key(Qt::Key_Escape);  // the uses panel, which has the focus again
    QVERIFY(!FrmMain->UsesPanel->isVisible() && FrmMain->ProblemsPanel->isVisible());
    Key(Qt::Key_F8);
    QVERIFY(!FrmMain->ProblemsPanel->isVisible());
    QCOMPARE(FrmMain->ButtonListView->geometry(), thumbnails);
    ChoosePage(QStringLiteral("Human"));  // the focus where it was
    QVERIFY(FrmMain->grab().toImage() == before);
  }
};

static const test::TWindowSuite<TestWindowPanels> Suite;

#include "window_panels_test.moc"
