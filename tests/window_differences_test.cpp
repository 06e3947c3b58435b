#include <QMenu>
#include <QToolTip>
#include <QtTest>
#include <optional>

#include "CommPanelButtons.h"
#include "FileLock.h"
#include "FormMain.h"
#include "MenuBytes.h"
#include "MenuDifferences.h"
#include "WindowTestSupport.h"

namespace fs = std::filesystem;

// What differs from the default menu: Ctrl+D outlines the differing cells on
// the previews and marks the pages in the page list, following the edits;
// the cell's and the page's menus put the default back, each as one step.
class TestWindowDifferences : public test::TWindowTest {
  Q_OBJECT

 private:
  static TPreviewLabel* Preview(int variant) { return FrmMain->PreviewImage(variant); }

  static void Point(const QWidget* widget, QPoint at) {
    QTest::mouseMove(widget->window()->windowHandle(), InWindow(widget, at));
  }

  // The pointer where it draws no hover: window pictures taken with it
  // there compare.
  static QImage WindowPicture() {
    Point(FrmMain->Label7, QPoint(2, 2));
    return FrmMain->grab().toImage();
  }

  // The previews as they are drawn on the screen.
  static std::vector<QImage> PreviewPictures() {
    std::vector<QImage> pictures;
    for (int v = 0; v < VariantCount; ++v) pictures.push_back(Preview(v)->grab().toImage());
    return pictures;
  }

  using TCells = std::array<std::uint16_t, VariantCount>;

  // With the view on: the cells outlined on each preview (bit c of entry
  // v), those whose edge pixels change when Ctrl+D turns the view off and
  // on again. Nothing inside a cell's edge may change.
  static TCells Outlined() {
    const std::vector<QImage> on = PreviewPictures();
    Keys(QKeySequence(Qt::CTRL | Qt::Key_D));
    const std::vector<QImage> off = PreviewPictures();
    Keys(QKeySequence(Qt::CTRL | Qt::Key_D));
    TCells outlined{};
    for (std::size_t v = 0; v < VariantCount; ++v)
      for (int cell = 0; cell < CellCount; ++cell) {
        const int left = cell % GridColumns * IconSize, top = cell / GridColumns * IconSize;
        for (int y = top; y < top + IconSize; ++y)
          for (int x = left; x < left + IconSize; ++x) {
            if (off[v].pixel(x, y) == on[v].pixel(x, y)) continue;
            const bool edge = x == left || y == top || x == left + IconSize - 1 || y == top + IconSize - 1;
            if (!edge) return {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};  // never a cell's picture
            outlined[v] |= std::uint16_t(1u << cell);
          }
      }
    return outlined;
  }

  // Whether the page list on the screen shows what it would draw now: no
  // line left with a mark that an edit took away or gave.
  static bool PageListShownAsItIs() {
    QWidget* viewport = FrmMain->PageList->viewport();
    const QRect area(InWindow(viewport, QPoint(0, 0)), viewport->size());
    const QImage shown = FrmMain->screen()->grabWindow(FrmMain->winId()).toImage().copy(area);
    return shown.convertToFormat(QImage::Format_RGB32) ==
           viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }

  static bool Italic(int page) { return Entry(FrmMain->PageList, page).data(Qt::FontRole).value<QFont>().italic(); }

  // The last line of a page's tooltip, shown once the pointer comes to
  // rest on its line (from elsewhere: a pointer that stays wakes no tooltip).
  static QString PageTipEnd(int page) {
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, HangBoundMs))
      return QStringLiteral("(the last tooltip stays)");
    const QModelIndex line = Entry(FrmMain->PageList, page);
    FrmMain->PageList->scrollTo(line);
    Point(FrmMain->Label7, QPoint(2, 2));
    Point(FrmMain->PageList->viewport(), FrmMain->PageList->visualRect(line).center());
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, HangBoundMs)) return QStringLiteral("(no tooltip)");
    return QToolTip::text().section('\n', -1);
  }

  static QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

  // Whether the open menu's entry can be chosen; none when no menu is open
  // or it has no such entry.
  static std::optional<bool> Enabled(const QString& entry) {
    QMenu* menu = OpenMenu();
    for (QAction* action : menu ? menu->actions() : QList<QAction*>())
      if (action->text() == entry) return action->isEnabled();
    return std::nullopt;
  }

  // Chooses the open menu's entry with the keys: down to it, then Return.
  static void ChooseByKeys(const QString& entry) {
    QMenu* menu = OpenMenu();
    QVERIFY(menu);
    for (qsizetype i = 0; i <= menu->actions().size(); ++i) {
      if (menu->activeAction() && menu->activeAction()->text() == entry) break;
      Key(Qt::Key_Down);
    }
    QVERIFY(menu->activeAction() && menu->activeAction()->text() == entry);
    Key(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), HangBoundMs);
  }

  // The page menu opened with a right click on the page's line.
  static void RightClickPage(int page) {
    FrmMain->PageList->scrollTo(Entry(FrmMain->PageList, page));
    Click(FrmMain->PageList->viewport(), Qt::RightButton,
          FrmMain->PageList->visualRect(Entry(FrmMain->PageList, page)).center());
  }

  static int Page(const QString& name) { return RowOf(FrmMain->PageList, name); }

 private slots:
  // Ctrl+D outlines exactly the differing cells over the previews and
  // marks the pages that hold any, the tooltip counting them; an edit and
  // its undo are followed at once. With the view off again the window is
  // drawn exactly as before.
  void viewMarksWhatDiffers() {
    StartPlacing();
    Activate();
    const int human = CurrentRow(FrmMain->PageList), soldier = Page(QStringLiteral("Soldier"));

    Click(Preview(1), Qt::RightButton, QPoint(61, 61));  // Crawl into the second slot of cell 4

    const QImage window = WindowPicture();

    QVERIFY(!Italic(human));

    Keys(QKeySequence(Qt::CTRL | Qt::Key_D));
    QCOMPARE(Outlined(), (TCells{0, 1 << 4, 0, 0}));
    QVERIFY(Italic(human));
    QVERIFY(!Italic(soldier));
    QCOMPARE(PageTipEnd(human), QStringLiteral("1 cell differs from the default"));
    QCOMPARE(PageTipEnd(soldier), QStringLiteral("As in the default menu"));

    // Edits, and their undo.
    Click(Preview(0), Qt::LeftButton, QPoint(5, 5));
    Click(Preview(3), Qt::LeftButton, QPoint(118, 118));
    QCOMPARE(Outlined(), (TCells{1 << 0, 1 << 4, 0, 1 << 8}));
    QCOMPARE(PageTipEnd(human), QStringLiteral("3 cells differ from the default"));
    Keys(QKeySequence::Undo);
    Keys(QKeySequence::Undo);
    QCOMPARE(Outlined(), (TCells{0, 1 << 4, 0, 0}));
    QCOMPARE(PageTipEnd(human), QStringLiteral("1 cell differs from the default"));
    // The page's line drawn again as its mark comes and goes.
    Keys(QKeySequence::Undo);
    QVERIFY(!Italic(human));
    QTRY_VERIFY_WITH_TIMEOUT(PageListShownAsItIs(), HangBoundMs);
    Keys(QKeySequence::Redo);
    QVERIFY(Italic(human));
    QTRY_VERIFY_WITH_TIMEOUT(PageListShownAsItIs(), HangBoundMs);

    // Another page: its own cells, none of which differ.
    ChoosePage(QStringLiteral("Soldier"));
    QCOMPARE(Outlined(), TCells{});
    ChoosePage(QStringLiteral("Human"));

    Keys(QKeySequence(Qt::CTRL | Qt::Key_D));
    QVERIFY(!Italic(human));
    QVERIFY(PageTipEnd(human).startsWith(QStringLiteral("Filled slots: ")));
    ChooseThumbnail(Button(QStringLiteral("Crawl")));  // the focus back where it was
    QVERIFY(WindowPicture() == window);
  }

  // The cell's menu puts both slots of the cell back, the page's menu
  // every cell of the page's four variants, each in one step that one undo
  // takes back whole; chosen with the keys, the page's menu opened with a
  // right click on its line and with Shift+F10 in the page list.
  void restoreTheDefault() {
    StartPlacing();
    Activate();
    const int human = CurrentRow(FrmMain->PageList);
    const std::string stock = StoreBytes();
    Click(Preview(1), Qt::RightButton, QPoint(61, 61));
    Click(Preview(1), Qt::LeftButton, QPoint(61, 61));
    Click(Preview(0), Qt::LeftButton, QPoint(5, 5));
    Click(Preview(2), Qt::RightButton, QPoint(118, 118));
    const std::string edited = StoreBytes();
    TMenuDifferences differences(TMenuDifferences::BuildStock(Dir() / "interface" / "Buttons.txt"));
    QCOMPARE(differences.Page(*CommButtonMenu, human).Count(), 3);

    // An unchanged cell offers nothing to restore.
    Point(Preview(1), QPoint(100, 100));
    Key(Qt::Key_Menu);
    QVERIFY(OpenMenu());
    QVERIFY(Enabled(QStringLiteral("Restore the default cell")) == false);
    OpenMenu()->close();

    Point(Preview(1), QPoint(61, 61));
    Key(Qt::Key_Menu);
    ChooseByKeys(QStringLiteral("Restore the default cell"));
    const TMenuDifferences::TPage left = differences.Page(*CommButtonMenu, human);
    QCOMPARE(left.Count(), 2);
    QVERIFY(!left.Differs(1, 4));
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == edited);
    Keys(QKeySequence::Redo);

    RightClickPage(human);
    QVERIFY(Enabled(QStringLiteral("Restore the default page")) == true);
    ChooseByKeys(QStringLiteral("Restore the default page"));
    QVERIFY(StoreBytes() == stock);
    Keys(QKeySequence::Undo);
    QCOMPARE(differences.Page(*CommButtonMenu, human).Count(), 2);
    Keys(QKeySequence::Redo);
    QVERIFY(StoreBytes() == stock);

    // Nothing left to restore on the page; the keyboard opens its menu too.
    ChoosePage(QStringLiteral("Human"));
    Point(FrmMain->Label7, QPoint(2, 2));
    Key(Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(OpenMenu());
    QVERIFY(Enabled(QStringLiteral("Restore the default page")) == false);
    OpenMenu()->close();
  }

  // A menu with a page more than the default: that page is compared with
  // nothing, marked as such, and offers nothing to restore.
  void pagesBeyondTheDefaultAreNotCompared() {
    MakeGame();
    const TCommButtonMenu stock = TMenuDifferences::BuildStock(Dir() / "interface" / "Buttons.txt");
    TRecords<TCommPage> pages(&stock.Pages(0), &stock.Pages(0) + stock.PageCount());
    TRecords<TCommButton> buttons(&stock.Buttons(0), &stock.Buttons(0) + stock.ButtonCount());
    TCommPage extra{};
    extra.Name.Assign("Extra");
    extra.Cells[0][4][0] = 1;
    pages.push_back(extra);
    TCommButtonMenu menu;
    menu.Assign(std::move(pages), std::move(buttons));
    test::WriteFile(MenuFile(), test::Save(menu));
    Start();
    Activate();
    ChoosePage(QStringLiteral("Extra"));
    const int page = CurrentRow(FrmMain->PageList);
    QCOMPARE(page, stock.PageCount());
    Keys(QKeySequence(Qt::CTRL | Qt::Key_D));
    QCOMPARE(Outlined(), TCells{});
    QVERIFY(!Italic(page));
    QCOMPARE(PageTipEnd(page), QStringLiteral("Not in the default menu"));
    Point(Preview(0), QPoint(61, 61));
    Key(Qt::Key_Menu);
    QVERIFY(Enabled(QStringLiteral("Restore the default cell")) == false);
    OpenMenu()->close();
    RightClickPage(page);
    QVERIFY(Enabled(QStringLiteral("Restore the default page")) == false);
    OpenMenu()->close();
  }

  // A game folder whose layout list is gone: Ctrl+D tells why in the error
  // box and shows nothing; the menus offer nothing to restore.
  void noDefaultWithoutTheLayoutList() {
    MakeGame();
    Start();
    cleanup();  // the menu file written
    fs::remove(Dir() / "interface" / "Buttons.txt");
    Start();
    Activate();
    ChoosePage(QStringLiteral("Human"));
    const std::vector<QImage> previews = PreviewPictures();
    BoxSeen seen;
    {
      const Answers given({Choose(QStringLiteral("OK"), &seen)});
      Keys(QKeySequence(Qt::CTRL | Qt::Key_D));
      QTRY_COMPARE_WITH_TIMEOUT(given.Given(), std::size_t{1}, HangBoundMs);
    }
    QCOMPARE(seen.text, QStringLiteral("File not found."));
    QVERIFY(PreviewPictures() == previews);
    QVERIFY(!Italic(CurrentRow(FrmMain->PageList)));
    RightClickPage(CurrentRow(FrmMain->PageList));
    QVERIFY(OpenMenu());
    QVERIFY(Enabled(QStringLiteral("Restore the default page")) == false);
    OpenMenu()->close();
  }

  // While a save runs the window stays live, and the page's menu then
  // offers nothing to restore.
  void noRestoreDuringASave() {
    StartPlacing();
    Activate();
    Click(Preview(1), Qt::RightButton, QPoint(61, 61));
    const int human = CurrentRow(FrmMain->PageList);
    bool seen = false, offered = true;
    DuringEachSave([&] {
      seen = true;
      RightClickPage(human);
      QVERIFY(OpenMenu());
      offered = Enabled(QStringLiteral("Restore the default page")).value_or(true);
      OpenMenu()->close();
    });
    Keys(QKeySequence::Save);
    QVERIFY(seen);
    QVERIFY(!offered);
    FrmMain->SaveStarting = nullptr;
    RightClickPage(human);
    QVERIFY(Enabled(QStringLiteral("Restore the default page")) == true);
    OpenMenu()->close();
  }

  // A read-only run restores nothing.
  void readOnlyRunRestoresNothing() {
    MakeGame();
    Start();
    Click(Preview(1), Qt::RightButton, QPoint(61, 61));
    cleanup();
    // The test's own lock on the menu file, as a second editor holds it.
    const TFileLock other(MenuFile());
    const Answers given({Choose(QStringLiteral("OK"))});
    Start();
    Activate();
    RightClickPage(RowOf(FrmMain->PageList, QStringLiteral("Human")));
    QVERIFY(OpenMenu());
    QVERIFY(Enabled(QStringLiteral("Restore the default page")) == false);
    OpenMenu()->close();
  }
};

static const test::TWindowSuite<TestWindowDifferences> Suite;

#include "window_differences_test.moc"
