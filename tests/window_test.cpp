// The editor window driven through its real widgets on the offscreen
// platform, in a game folder made for each test.
#include <QComboBox>
#include <QDrag>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QtTest>
#include <array>
#include <sstream>

#include "Application.h"
#include "ButtonThumbnailDelegate.h"
#include "CommPanelButtons.h"
#include "FileLock.h"
#include "FormMain.h"
#include "ImageConversion.h"
#include "MenuBytes.h"
#include "MenuListModel.h"
#include "NameSearch.h"
#include "PreviewLabel.h"
#include "ProgramEntry.h"
#include "RecentFolders.h"
#include "TestSupport.h"
#include "UniformListView.h"
#include "WindowTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A store of pages and buttons that bear the given names, in order; button
// i has the image index i + 7.
void LoadNamed(TCommButtonMenu& store, const QByteArrayList& names) {
  std::string file = test::Header(static_cast<std::int32_t>(names.size()), static_cast<std::int32_t>(names.size()));
  for (const QByteArray& name : names) {
    TCommPage page{};
    page.Name.Assign(name.toStdString());
    file.append(reinterpret_cast<const char*>(&page), sizeof page);
  }
  for (qsizetype i = 0; i < names.size(); ++i) {
    TCommButton button{};
    button.Name.Assign(names[i].toStdString());
    button.ImageIndex = static_cast<std::uint16_t>(i + 7);
    file.append(reinterpret_cast<const char*>(&button), sizeof button);
  }
  std::istringstream in(file);
  store.LoadFromStream(in);
}

// The three lists' models over one store.
struct TListModels {
  TMenuListModel Pages{TMenuListModel::TKind::Pages, nullptr};
  TMenuListModel Lines{TMenuListModel::TKind::ButtonLines, nullptr};
  TMenuListModel Thumbnails{TMenuListModel::TKind::Thumbnails, nullptr};

  explicit TListModels(const TCommButtonMenu& store) {
    for (TMenuListModel* model : {&Pages, &Lines, &Thumbnails}) model->Fill(store);
  }
};

}  // namespace

class TestFrmMain : public test::TWindowTest {
  Q_OBJECT

 private:
  // Each preview with the faction of the sheet it draws from: the Nature
  // and Russian previews show the Russian sheet.
  static std::array<std::pair<TPreviewLabel*, int>, 4> PreviewsAndSheets() {
    return {{{FrmMain->PageButtonsNature, 3},
             {FrmMain->PageButtonsAmer, 1},
             {FrmMain->PageButtonsArab, 2},
             {FrmMain->PageButtonsRus, 3}}};
  }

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

  // An edit as a user makes it: "Crawl" into cell 0 of the American preview
  // of the page "Human".
  void PlaceCrawl() {
    ChoosePage(QStringLiteral("Human"));
    ChooseThumbnail(Button(QStringLiteral("Crawl")));
    Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(5, 5));
  }

 private slots:
  void startUpState() {
    MakeGame();
    Start();
    QCOMPARE(Application()->Title(), QStringLiteral("Tavrin v1.0.0.0"));
    QCOMPARE(Caption(), QStringLiteral(" Tavrin v1.0.0.0"));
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

  // The window opens centred on the screen, except that its top-left corner
  // stays on the screen where the screen is smaller than the window: here
  // it is centred across and starts at the top.
  void windowOpensOnTheScreen() {
    MakeGame();
    Start();
    const QRect screen = FrmMain->screen()->availableGeometry();
    const QRect frame = FrmMain->frameGeometry();
    QVERIFY(frame.width() < screen.width() && frame.height() > screen.height());
    QCOMPARE(frame.top(), screen.top());
    QVERIFY2(std::abs(frame.center().x() - screen.center().x()) <= 2,
             qPrintable(QStringLiteral("window from x %1 to %2").arg(frame.left()).arg(frame.right())));
  }

  void pageChoiceShowsIdAndFourPreviews() {
    MakeGame();
    Start();
    ChoosePage(QStringLiteral("Human"));
    QCOMPARE(FrmMain->Label7->text(), QStringLiteral("ID: 1"));
    // "Move" sits in cell 4 with image 3. Nature and Russian previews show
    // the Russian sheet, the others their own.
    for (const auto& [preview, faction] : PreviewsAndSheets()) {
      const QImage picture = preview->Picture();
      QCOMPARE(picture.size(), QSize(123, 123));
      QCOMPARE(QColor(PixelAt(picture, 41 + 20, 41 + 20)), TileColour(3, faction));
      QCOMPARE(qAlpha(PixelAt(picture, 5, 100)), 0);  // cell 6 is empty
    }
  }

  void parentShowsAtHalfStrength() {
    MakeGame();
    Start();
    ChoosePage(QStringLiteral("Soldier"));  // parent "Human"
    const QImage picture = FrmMain->PageButtonsAmer->Picture();
    // Cell 4 holds the parent's "Move", halved; cell 8 the page's own "Walk".
    QCOMPARE(qAlpha(PixelAt(picture, 61, 61)), 127);
    QCOMPARE(qAlpha(PixelAt(picture, 100, 100)), 255);
    QCOMPARE(QColor(PixelAt(picture, 100, 100)), TileColour(9, 1));
  }

  void cellAssignment_data() {
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("slot");
    QTest::newRow("left at the top-left corner") << 1 << int(Qt::LeftButton) << QPoint(0, 0) << 0 << 0;
    QTest::newRow("x 40 is still column 0") << 0 << int(Qt::LeftButton) << QPoint(40, 0) << 0 << 0;
    QTest::newRow("x 41 is column 1") << 2 << int(Qt::LeftButton) << QPoint(41, 0) << 1 << 0;
    QTest::newRow("y 41 is row 1") << 3 << int(Qt::LeftButton) << QPoint(0, 41) << 3 << 0;
    QTest::newRow("bottom-right corner") << 1 << int(Qt::LeftButton) << QPoint(122, 122) << 8 << 0;
    QTest::newRow("right button takes slot 1") << 1 << int(Qt::RightButton) << QPoint(60, 60) << 4 << 1;
    QTest::newRow("middle button takes slot 1") << 2 << int(Qt::MiddleButton) << QPoint(100, 10) << 2 << 1;
  }

  void cellAssignment() {
    QFETCH(int, variant);
    QFETCH(int, mouseButton);
    QFETCH(QPoint, at);
    QFETCH(int, cell);
    QFETCH(int, slot);
    StartPlacing();
    const int page = CurrentRow(FrmMain->PageList);
    const int button = Button(QStringLiteral("Crawl"));
    const TCommPage before = CommButtonMenu->Pages(page);

    Click(FrmMain->PreviewImage(variant), Qt::MouseButton(mouseButton), at);

    TCommPage expected = before;
    expected.Cells[variant][cell][slot] = static_cast<std::int16_t>(button);
    QVERIFY(std::memcmp(&CommButtonMenu->Pages(page), &expected, sizeof expected) == 0);
    // The clicked preview shows the new icon at once.
    const int x = cell % 3 * 41 + 20 * slot, y = cell / 3 * 41;
    QCOMPARE(qRed(PixelAt(FrmMain->PreviewImage(variant)->Picture(), x + 1, y + 1)), 10);
  }

  void noneEmptiesTheSlotOfOneVariant() {
    MakeGame();
    Start();
    ChoosePage(QStringLiteral("Human"));
    const int page = CurrentRow(FrmMain->PageList);
    QCOMPARE(+CommButtonMenu->Pages(page).Cells[1][4][0], Button(QStringLiteral("Move")));
    // "None" is chosen at start.
    Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(50, 50));
    QCOMPARE(+CommButtonMenu->Pages(page).Cells[1][4][0], 0);
    QCOMPARE(+CommButtonMenu->Pages(page).Cells[0][4][0], Button(QStringLiteral("Move")));
    QCOMPARE(+CommButtonMenu->Pages(page).Cells[2][4][0], Button(QStringLiteral("Move")));
    QCOMPARE(qAlpha(PixelAt(FrmMain->PageButtonsAmer->Picture(), 61, 61)), 0);
  }

  void assignmentChangesExactlyTwoBytes() {
    MakeGame();
    Start();
    ChoosePage(QStringLiteral("Human"));
    const int page = CurrentRow(FrmMain->PageList);
    ChooseThumbnail(5);
    const std::string before = StoreBytes();
    Click(FrmMain->PageButtonsArab, Qt::RightButton, QPoint(61, 61));
    const std::string after = StoreBytes();
    const std::size_t at = 8 + 199 * static_cast<std::size_t>(page) + 145;
    std::string expected = before;
    expected[at] = 5;
    expected[at + 1] = 0;
    QVERIFY(after == expected);
  }

  void releasesThatChangeNothing() {
    MakeGame();
    Start();
    ChooseThumbnail(3);
    const std::string start = StoreBytes();
    // No page chosen yet.
    Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(10, 10));
    QVERIFY(StoreBytes() == start);

    ChoosePage(QStringLiteral("Human"));
    // The left button pressed on the preview and released outside it: the
    // preview gets the release, at a position that names no cell.
    for (const QPoint at : {QPoint(-1, 10), QPoint(-40, 10), QPoint(123, 10), QPoint(10, 123), QPoint(10, -41)}) {
      Press(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(10, 10));
      Release(FrmMain->PageButtonsAmer, Qt::LeftButton, at);
      QVERIFY2(StoreBytes() == start, qPrintable(QStringLiteral("released at %1, %2").arg(at.x()).arg(at.y())));
    }
    // No thumbnail chosen.
    FrmMain->ButtonListView->clearSelection();
    Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(10, 10));
    QVERIFY(StoreBytes() == start);
  }

  // Which preview a release reaches: the left button stays with the preview
  // it was pressed on, any other button goes to the preview under the
  // pointer, wherever it was pressed.
  void releaseRouting_data() {
    QTest::addColumn<QString>("pressedOn");  // a control's name; previews are pressed in cell 4
    QTest::addColumn<QPoint>("pressAt");
    QTest::addColumn<QString>("releasedOver");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<int>("variant");  // whose cell 4 is written; -1 for none
    QTest::addColumn<int>("slot");
    const QPoint cell4(61, 61), besidePreview(3, 180);
    // clang-format off
    QTest::newRow("right, from one preview to another") << "PageButtonsAmer" << cell4 << "PageButtonsArab" << cell4 << int(Qt::RightButton) << 2 << 1;
    QTest::newRow("middle, from one preview to another") << "PageButtonsRus" << cell4 << "PageButtonsNature" << cell4 << int(Qt::MiddleButton) << 0 << 1;
    QTest::newRow("right, from a backdrop to a preview") << "Image4" << besidePreview << "PageButtonsNature" << cell4 << int(Qt::RightButton) << 0 << 1;
    QTest::newRow("right, from the heading to a preview") << "Label3" << QPoint(3, 3) << "PageButtonsRus" << cell4 << int(Qt::RightButton) << 3 << 1;
    QTest::newRow("right, from a preview to a backdrop") << "PageButtonsAmer" << cell4 << "Image15" << besidePreview << int(Qt::RightButton) << -1 << 0;
    QTest::newRow("right, on one preview") << "PageButtonsAmer" << cell4 << "PageButtonsAmer" << cell4 << int(Qt::RightButton) << 1 << 1;
    QTest::newRow("left, from one preview to another") << "PageButtonsAmer" << cell4 << "PageButtonsArab" << cell4 << int(Qt::LeftButton) << -1 << 0;
    QTest::newRow("left, from a backdrop to a preview") << "Image4" << besidePreview << "PageButtonsNature" << cell4 << int(Qt::LeftButton) << -1 << 0;
    QTest::newRow("left, on one preview") << "PageButtonsArab" << cell4 << "PageButtonsArab" << cell4 << int(Qt::LeftButton) << 2 << 0;
    // clang-format on
  }

  void releaseRouting() {
    QFETCH(QString, pressedOn);
    QFETCH(QPoint, pressAt);
    QFETCH(QString, releasedOver);
    QFETCH(QPoint, releaseAt);
    QFETCH(int, mouseButton);
    QFETCH(int, variant);
    QFETCH(int, slot);
    StartPlacing();
    const int page = CurrentRow(FrmMain->PageList);
    const int button = Button(QStringLiteral("Crawl"));
    TCommPage expected = CommButtonMenu->Pages(page);
    if (variant >= 0) expected.Cells[variant][4][slot] = static_cast<std::int16_t>(button);

    Press(FrmMain->findChild<QWidget*>(pressedOn), Qt::MouseButton(mouseButton), pressAt);
    Release(FrmMain->findChild<QWidget*>(releasedOver), Qt::MouseButton(mouseButton), releaseAt);
    QVERIFY(std::memcmp(&CommButtonMenu->Pages(page), &expected, sizeof expected) == 0);
  }

  // A left press held on one preview while another button is pressed and
  // released over a second preview: each release goes where it belongs.
  void releasesOfTwoButtonsHeldTogether() {
    StartPlacing();
    const int page = CurrentRow(FrmMain->PageList);
    const int button = Button(QStringLiteral("Crawl"));
    TCommPage expected = CommButtonMenu->Pages(page);
    expected.Cells[2][8][1] = static_cast<std::int16_t>(button);
    expected.Cells[1][0][0] = static_cast<std::int16_t>(button);

    Press(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(10, 10));
    Press(FrmMain->PageButtonsArab, Qt::RightButton, QPoint(100, 100));
    Release(FrmMain->PageButtonsArab, Qt::RightButton, QPoint(100, 100));
    Release(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(10, 10));
    QVERIFY(std::memcmp(&CommButtonMenu->Pages(page), &expected, sizeof expected) == 0);
  }

  void buttonDetails() {
    MakeGame();
    Start();
    FrmMain->PageControl1->setCurrentWidget(FrmMain->TabSheet2);
    const int transport = FindIconByName("Transport");
    SetCurrentRow(FrmMain->ButtonList, transport);
    QCOMPARE(FrmMain->ButtonName->text(), QStringLiteral("Transport"));
    QCOMPARE(FrmMain->Label4->text(), QStringLiteral("0"));
    QCOMPARE(FrmMain->Label5->text(), QStringLiteral("196"));
    QCOMPARE(FrmMain->Label6->text(), QStringLiteral("0"));
    QCOMPARE(FrmMain->Label8->text(), QStringLiteral("Next: 54"));
    QCOMPARE(FrmMain->ButtonIcon->currentIndex(), 0);

    SetCurrentRow(FrmMain->ButtonList, FindIconByName("Crawl"));
    QCOMPARE(FrmMain->Label6->text(), QStringLiteral("10"));
    QCOMPARE(FrmMain->Label8->text(), QStringLiteral("Next: 0"));
    QCOMPARE(FrmMain->ButtonIcon->currentIndex(), 10);

    // An image index with no picture selects no entry.
    CommButtonMenu->Buttons(0).ImageIndex = 0xFFFF;
    SetCurrentRow(FrmMain->ButtonList, 0);
    QCOMPARE(FrmMain->Label6->text(), QStringLiteral("65535"));
    QCOMPARE(FrmMain->ButtonIcon->currentIndex(), -1);

    // Choosing a thumbnail leaves the details and the line alone.
    FrmMain->PageControl1->setCurrentWidget(FrmMain->TabSheet1);
    ChooseThumbnail(7);
    QCOMPARE(CurrentRow(FrmMain->ButtonList), 0);
    QCOMPARE(FrmMain->Label6->text(), QStringLiteral("65535"));
    // Choosing a line leaves the thumbnail alone.
    FrmMain->PageControl1->setCurrentWidget(FrmMain->TabSheet2);
    SetCurrentRow(FrmMain->ButtonList, 3);
    QCOMPARE(CurrentRow(FrmMain->ButtonListView), 7);
  }

  // The icon picker drops down 8 entries at a time, the chosen one among
  // them, each showing its whole icon at its own 41x41 size.
  void iconPickerShowsEightWholeIcons() {
    MakeGame();
    Start();
    FrmMain->PageControl1->setCurrentWidget(FrmMain->TabSheet2);
    SetCurrentRow(FrmMain->ButtonList, FindIconByName("Attack"));  // image 7
    QComboBox* picker = FrmMain->ButtonIcon;
    Click(picker, Qt::LeftButton, picker->rect().center());
    QAbstractItemView* view = picker->view();
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), HangBoundMs);

    const QRect shown = view->viewport()->rect();
    QList<int> rows;
    for (int row = 0; row < picker->count(); ++row)
      if (shown.contains(view->visualRect(picker->model()->index(row, 0)))) rows.append(row);
    QCOMPARE(rows.size(), 8);
    QVERIFY(rows.contains(7));
    QVERIFY(view->verticalScrollBar()->isVisible());  // the other 32 are reached by scrolling
    const QImage shot = view->viewport()->grab().toImage();
    for (int row : rows) {
      const QRect entry = view->visualRect(picker->model()->index(row, 0));
      int iconPixels = 0;
      for (int y = entry.top(); y <= entry.bottom(); ++y)
        for (int x = entry.left(); x <= entry.right(); ++x) iconPixels += shot.pixelColor(x, y) == TileColour(row, 1);
      QCOMPARE(iconPixels, 41 * 41);
    }
    picker->hidePopup();
  }

  void thumbnailsShowTheAmericanIcons() {
    MakeGame();
    Start();
    QAbstractItemView* view = FrmMain->ButtonListView;
    const QImage shot = view->viewport()->grab().toImage();
    const auto imageCentre = [&](int position) {
      const QRect item = view->visualRect(Entry(view, position));
      return TButtonThumbnailDelegate::ImageRect(item).center();
    };
    // "None" has a black picture; "Crawl" shows American image 10; "Move"
    // shows image 3.
    QCOMPARE(QColor(shot.pixel(imageCentre(0))), QColor(Qt::black));
    QCOMPARE(QColor(shot.pixel(imageCentre(Button(QStringLiteral("Crawl"))))), TileColour(10, 1));
    QCOMPARE(QColor(shot.pixel(imageCentre(1))), TileColour(3, 1));
  }

  void thumbnailImageDrawing_data() {
    QTest::addColumn<int>("imageIndex");
    QTest::addColumn<bool>("black");
    QTest::newRow("no image") << -1 << true;
    QTest::newRow("first image") << 0 << false;
    QTest::newRow("last image") << 2 * Bands - 1 << false;
    QTest::newRow("one past the last") << 2 * Bands << true;
    QTest::newRow("65535") << 65535 << true;
  }

  void thumbnailImageDrawing() {
    QFETCH(int, imageIndex);
    QFETCH(bool, black);
    MakeGame();
    Start();
    QStandardItemModel items(1, 1);
    items.setData(items.index(0, 0), imageIndex, Qt::UserRole);
    const QModelIndex item = items.index(0, 0);
    QImage canvas(200, 120, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    FrmMain->ButtonListViewItemImageDraw(item, painter, QRect(100, 20, 82, 76));
    painter.end();
    // The icon lies centred: from (120, 37) to (161, 78).
    const QColor centre = canvas.pixelColor(140, 57);
    QCOMPARE(centre, black ? QColor(Qt::black) : TileColour(imageIndex, 1));
    QCOMPARE(canvas.pixelColor(119, 57), black ? QColor(Qt::black) : QColor(Qt::white));
    QCOMPARE(canvas.pixelColor(99, 57), QColor(Qt::white));
  }

  // The thumbnail painting needs only its list and the two image handlers:
  // the picture is painted where the first handler says so, into the
  // item's image rectangle.
  void thumbnailsArePaintedByTheHandlersGiven() {
    QListWidget list;
    list.setViewMode(QListView::IconMode);
    list.setGridSize(TButtonThumbnailDelegate::CellSize);
    list.addItems({QStringLiteral("drawn"), QStringLiteral("left alone")});
    QList<QRect> drawnInto;
    list.setItemDelegate(new TButtonThumbnailDelegate(
        &list, [](const QModelIndex& item, bool& isCustom) { isCustom = item.data().toString() == "drawn"; },
        [&](const QModelIndex&, QPainter& canvas, const QRect& rect) {
          canvas.fillRect(rect, Qt::red);
          drawnInto.append(rect);
        }));
    list.resize(300, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list, HangBoundMs));
    const QImage shot = list.viewport()->grab().toImage();
    const QRect drawn = TButtonThumbnailDelegate::ImageRect(list.visualItemRect(list.item(0)));
    const QRect leftAlone = TButtonThumbnailDelegate::ImageRect(list.visualItemRect(list.item(1)));
    QVERIFY(!drawnInto.isEmpty());
    for (const QRect& rect : drawnInto) QCOMPARE(rect, drawn);
    QCOMPARE(shot.pixelColor(drawn.center()), QColor(Qt::red));
    QVERIFY(shot.pixelColor(leftAlone.center()) != QColor(Qt::red));
  }

  void typeAheadFindsAThumbnailByCaption() {
    MakeGame();
    Start();
    FrmMain->ButtonListView->setFocus();
    QTest::keyClicks(FrmMain->ButtonListView, QStringLiteral("Crawl"));
    QCOMPARE(CurrentRow(FrmMain->ButtonListView), Button(QStringLiteral("Crawl")));
    QCOMPARE(SelectedCount(FrmMain->ButtonListView), 1);
  }

  // The lists' entries, straight from the store, at the edges.
  void listModelsAtTheEdges_data() {
    QTest::addColumn<QByteArrayList>("names");  // of the pages, and of as many buttons
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("empty store") << QByteArrayList{} << QStringList{};
    QTest::newRow("one record") << QByteArrayList{"Root"} << QStringList{"Root"};
    QTest::newRow("a name of 50 bytes") << QByteArrayList{QByteArray(50, 'n'), ""}
                                        << QStringList{QString(50, 'n'), QString()};
    QTest::newRow("bytes 128 to 255 as Windows-1252")
        << QByteArrayList{"\x80\x8A\x8C\x8E\x9C\x9F", "\xA0\xB5\xC0\xC9\xD7\xDF", "\xE0\xE9\xF7\xFF"}
        << QStringList{QString::fromUtf8("€ŠŒŽœŸ"), QString::fromUtf8("\u00A0µÀÉ×ß"), QString::fromUtf8("àé÷ÿ")};
  }

  void listModelsAtTheEdges() {
    QFETCH(QByteArrayList, names);
    QFETCH(QStringList, shown);
    TCommButtonMenu store;
    LoadNamed(store, names);
    TListModels models(store);
    const int n = static_cast<int>(names.size());
    QCOMPARE(models.Pages.rowCount(), n);
    QCOMPARE(models.Lines.rowCount(), n);
    QCOMPARE(models.Thumbnails.rowCount(), n + 1);
    QCOMPARE(models.Thumbnails.index(0).data().toString(), QStringLiteral("None"));
    QCOMPARE(models.Thumbnails.index(0).data(TMenuListModel::ImageIndexRole).toInt(), -1);
    for (int i = 0; i < n; ++i) {
      QCOMPARE(models.Pages.index(i).data().toString(), shown[i]);
      QCOMPARE(models.Lines.index(i).data().toString(), QString::number(i) + ' ' + shown[i]);
      QCOMPARE(models.Thumbnails.index(i + 1).data().toString(), shown[i]);
      QCOMPARE(models.Thumbnails.index(i + 1).data(TMenuListModel::ImageIndexRole).toInt(), i + 7);
    }
  }

  // The type-ahead finds what Qt's own search over the captions finds, from
  // every entry on, for texts of every kind: cases, Windows-1252 letters
  // and the characters they fold to, names longer than the eight characters
  // kept per name, digits of the button lines.
  void typeAheadFindsWhatTheCaptionsSay() {
    QByteArrayList names;
    const QByteArrayList kinds = {"Attack",
                                  "attackground",
                                  "AttackGroundTwice",
                                  "\xC9t\xE9",
                                  "\xE9T\xC9 \x80",
                                  "\x8A\x9F\xB5",
                                  "STRASSE",
                                  "Stra\xDF"
                                  "e",
                                  "",
                                  "None",
                                  QByteArray("a\0b", 3),
                                  "Noon"};
    for (int i = 0; i < 125; ++i) names.append(kinds[i % kinds.size()]);
    TCommButtonMenu store;
    LoadNamed(store, names);
    TListModels models(store);
    const QStringList texts = {"",
                               "a",
                               "A",
                               "att",
                               "ATTACKG",
                               "attackgroundt",
                               "attackgroundtwice",
                               "é",
                               "É",
                               "ét",
                               "€",
                               "š",
                               "ÿ",
                               "µ",
                               "μ",
                               "ß",
                               "strass",
                               "no",
                               "NONE",
                               "none ",
                               QString(QChar(0)),
                               "x",
                               "1",
                               "12",
                               "0",
                               "0 ",
                               "1 a",
                               "3 A",
                               "3 ",
                               "124 n",
                               "125",
                               "01",
                               "1 attack",
                               "9999999999",
                               "99999999999"};
    for (const QAbstractListModel* model :
         std::initializer_list<const QAbstractListModel*>{&models.Pages, &models.Lines, &models.Thumbnails})
      for (const QString& text : texts)
        for (int from = 0; from < model->rowCount(); ++from) {
          const QModelIndex start = model->index(from, 0);
          const Qt::MatchFlags typeAhead = Qt::MatchStartsWith | Qt::MatchWrap;
          QCOMPARE(model->match(start, Qt::DisplayRole, text, 1, typeAhead),
                   model->QAbstractListModel::match(start, Qt::DisplayRole, text, 1, typeAhead));
        }
  }

  // Without the memory for its keys, the type-ahead reads the names: the
  // search still finds its name (in a child whose address space leaves less
  // room than the keys of so many names need).
  void typeAheadWithoutMemoryForItsKeys() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("an address-space limit does not work with the sanitizers' shadow memory");
#endif
    constexpr int Records = 100'000'000;  // 800 MB of keys
    TNameSearch names([](int n) { return std::string_view(n == Records - 5 ? "Walk" : "Move"); });
    names.Reset(Records);
    const std::string found = test::InChild([&] {
      test::CapAddressSpace(64 << 20);
      return std::to_string(names.Find(QStringLiteral("wa"), Records - 10, Records));
    });
    QCOMPARE(found, std::to_string(Records - 5));
  }

  // The lists' views place, scroll and move through their entries as Qt's
  // list view does in its icon mode (the thumbnails' grid) and in its list
  // mode (the lines of the list boxes), keys and clicks alike.
  void viewsMoveAsQtListViews_data() {
    QTest::addColumn<bool>("grid");
    QTest::addColumn<int>("width");
    QTest::newRow("grid") << true << 400;
    QTest::newRow("grid narrower than a cell") << true << 70;
    QTest::newRow("lines") << false << 185;
  }

  void viewsMoveAsQtListViews() {
    QFETCH(bool, grid);
    QFETCH(int, width);
    QStringList entries;
    for (int i = 0; i < 47; ++i) entries.append(QStringLiteral("entry %1").arg(i));
    QStringListModel model(entries);
    TUniformListView ours;
    QListView qts;
    qts.setUniformItemSizes(true);
    if (grid) {
      ours.SetGridSize(TButtonThumbnailDelegate::CellSize);
      qts.setViewMode(QListView::IconMode);
      qts.setMovement(QListView::Static);
      qts.setResizeMode(QListView::Adjust);
      qts.setGridSize(TButtonThumbnailDelegate::CellSize);
    }
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{&ours, &qts}) {
      view->setModel(&model);
      view->setSelectionMode(QAbstractItemView::SingleSelection);
      if (grid)
        view->setItemDelegate(new TButtonThumbnailDelegate(
            view, [](const QModelIndex&, bool& isCustom) { isCustom = false; },
            [](const QModelIndex&, QPainter&, const QRect&) {}));
      view->resize(width, grid ? 345 : 300);
      view->show();
      QVERIFY(QTest::qWaitForWindowExposed(view, HangBoundMs));
      view->setCurrentIndex(model.index(0));
      view->scrollTo(model.index(0));
    }
    const auto same = [&](const char* step) {
      const QString where = QString::fromLatin1(step);
      QVERIFY2(ours.currentIndex() == qts.currentIndex(), qPrintable(where));
      // Lines never scroll across, whatever steps their bar has.
      for (auto bar : {&QAbstractScrollArea::verticalScrollBar, &QAbstractScrollArea::horizontalScrollBar}) {
        const bool steps = grid || bar == &QAbstractScrollArea::verticalScrollBar;
        QVERIFY2((ours.*bar)()->value() == (qts.*bar)()->value(), qPrintable(where));
        QVERIFY2((ours.*bar)()->maximum() == (qts.*bar)()->maximum(), qPrintable(where));
        QVERIFY2(!steps || (ours.*bar)()->singleStep() == (qts.*bar)()->singleStep(), qPrintable(where));
        QVERIFY2(!steps || (ours.*bar)()->pageStep() == (qts.*bar)()->pageStep(), qPrintable(where));
      }
      for (int row : {0, 1, 5, 20, 46})
        QVERIFY2(ours.visualRect(model.index(row)) == qts.visualRect(model.index(row)), qPrintable(where));
      for (int y = 0; y < ours.viewport()->height(); y += 7)
        for (int x = 0; x < ours.viewport()->width(); x += 7)
          QVERIFY2(ours.indexAt(QPoint(x, y)) == qts.indexAt(QPoint(x, y)), qPrintable(where));
    };
    same("at start");
    const std::pair<Qt::Key, const char*> keys[] = {
        {Qt::Key_Down, "Down"},     {Qt::Key_Right, "Right"},   {Qt::Key_Right, "Right"},   {Qt::Key_Down, "Down"},
        {Qt::Key_PageDown, "PgDn"}, {Qt::Key_PageDown, "PgDn"}, {Qt::Key_PageDown, "PgDn"}, {Qt::Key_PageDown, "PgDn"},
        {Qt::Key_Up, "Up"},         {Qt::Key_Left, "Left"},     {Qt::Key_PageUp, "PgUp"},   {Qt::Key_End, "End"},
        {Qt::Key_Up, "Up"},         {Qt::Key_PageUp, "PgUp"},   {Qt::Key_PageUp, "PgUp"},   {Qt::Key_Home, "Home"},
        {Qt::Key_Left, "Left"},     {Qt::Key_Up, "Up"},         {Qt::Key_End, "End"},       {Qt::Key_Down, "Down"},
        {Qt::Key_Right, "Right"},
    };
    for (const auto& [key, name] : keys) {
      for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{&ours, &qts}) {
        view->activateWindow();
        view->setFocus();
        QTest::keyClick(view->windowHandle(), key);
      }
      same(name);
    }
    // A click chooses the entry under the pointer, as a click on a gap
    // between entries chooses none.
    for (QPoint at : {QPoint(45, 50), QPoint(91, 3), QPoint(3, 27), QPoint(120, 200)}) {
      for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{&ours, &qts})
        QTest::mouseClick(view->windowHandle(), Qt::LeftButton, {}, view->viewport()->mapTo(view, at));
      same("click");
    }
  }

  void thumbnailListFollowsTheWindow() {
    MakeGame();
    Start();
    const QSize before = FrmMain->ButtonListView->size();
    FrmMain->resize(FrmMain->width() + 100, FrmMain->height() + 60);
    QTRY_COMPARE_WITH_TIMEOUT(FrmMain->ButtonListView->size(), before + QSize(100, 60), HangBoundMs);
    QCOMPARE(FrmMain->ButtonListView->pos(), QPoint(216, 232));
  }

  void namesAreWindows1252() {
    MakeGame();
    TCommButton button{};
    button.Name.Assign("\xC9t\xE9 \x80");
    std::string file(8, '\0');
    file[4] = 1;
    file.append(reinterpret_cast<const char*>(&button), sizeof button);
    test::WriteFile(Dir() / "interface" / "CommButtons.dat", file);
    Start();
    QCOMPARE(Text(FrmMain->ButtonList, 0), QString::fromUtf8("0 Été €"));
    QCOMPARE(Text(FrmMain->ButtonListView, 1), QString::fromUtf8("Été €"));
  }

  // A damaged menu whose references lead past its records and image lists:
  // every page and every button can be chosen, what exists is drawn, and
  // the file is written back unchanged.
  void damagedReferencesAreNotFollowed() {
    MakeGame();
    TCommButton shown{}, noImage{};
    shown.Name.Assign(std::string(50, 'b'));
    shown.Name.Length = 255;
    shown.ImageIndex = 3;
    noImage.ImageIndex = 2 * Bands;  // one past the last image
    noImage.NextPage = 999;
    TCommPage page{};
    page.Parent = 65535;
    page.Name.Assign("Damaged");
    page.Name.Length = 51;
    for (int v = 0; v < VariantCount; ++v) {
      page.Cells[v][0][0] = 1;
      page.Cells[v][2][0] = 2;
      page.Cells[v][4][0] = 3;  // past the button count
      page.Cells[v][5][1] = 32767;
      page.Cells[v][8][0] = -1;
    }
    TCommPage ownParent = page;
    ownParent.Parent = 2;
    std::string file(8, '\0');
    file[0] = 2;
    file[4] = 2;
    for (const TCommPage& p : {page, ownParent}) file.append(reinterpret_cast<const char*>(&p), sizeof p);
    for (const TCommButton& b : {shown, noImage}) file.append(reinterpret_cast<const char*>(&b), sizeof b);
    test::WriteFile(Dir() / "interface" / "CommButtons.dat", file);
    Start();
    QCOMPARE(Text(FrmMain->PageList, 0), QStringLiteral("Damaged") + QString(43, QChar(0)));
    QCOMPARE(Text(FrmMain->ButtonList, 0), QStringLiteral("0 ") + QString(50, 'b'));

    for (int row = 0; row < 2; ++row) {
      SetCurrentRow(FrmMain->PageList, row);
      for (const auto& [preview, faction] : PreviewsAndSheets()) {
        const QImage picture = preview->Picture();
        QCOMPARE(QColor(PixelAt(picture, 20, 20)), TileColour(3, faction));
        for (const QPoint cell : {QPoint(100, 20), QPoint(61, 61), QPoint(110, 61), QPoint(100, 100)})
          QCOMPARE(qAlpha(PixelAt(picture, cell.x(), cell.y())), 0);
      }
    }
    FrmMain->PageControl1->setCurrentWidget(FrmMain->TabSheet2);
    SetCurrentRow(FrmMain->ButtonList, 1);
    QCOMPARE(FrmMain->Label8->text(), QStringLiteral("Next: 999"));
    QCOMPARE(FrmMain->ButtonIcon->currentIndex(), -1);
    SetCurrentRow(FrmMain->ButtonList, 0);
    QCOMPARE(FrmMain->ButtonIcon->currentIndex(), 3);
    cleanup();
    QVERIFY(test::ReadFile(Dir() / "interface" / "CommButtons.dat") == file);
  }

  void failedStartUpShowsTheErrorBoxAndOpensTheWindow() {
    MakeGame(false);
    BoxSeen box;
    const Answers answers({Choose(QStringLiteral("OK"), &box)});
    Start();
    const QString sheet = QString::fromStdString((Dir() / "interface" / "SGUI" / "Amer" / "buttons.png").string());
    QCOMPARE(answers.Given(), 1u);
    QCOMPARE(box.title, QStringLiteral("Tavrin v1.0.0.0"));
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

  // The save at exit fails (a folder stands where the menu file goes) after
  // an edit: the box, over the window still shown, says why and offers
  // Retry, "Save a copy…" and Discard; only Discard loses the edit. A copy
  // is named in a box. A box closed without an answer (Escape) keeps the
  // run's menu in a recovery file, named in a box, as where nobody can be
  // asked; the exit status then says that the menu file does not hold it.
  void failedSaveAtExitOffersRetryCopyAndDiscard_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("retry, once the folder is gone") << "Retry" << 0;
    QTest::newRow("save a copy") << "Save a copy…" << 1;
    QTest::newRow("discard") << "Discard" << 1;
    QTest::newRow("escape") << "Escape" << 1;
  }

  void failedSaveAtExitOffersRetryCopyAndDiscard() {
    QFETCH(QString, choice);
    QFETCH(int, exitCode);
    MakeGame();
    const fs::path menuFile = MenuFile(), copy = Dir() / "copy.dat";
    fs::create_directories(menuFile);
    std::string edited;
    QTimer::singleShot(0, [&] {
      PlaceCrawl();
      edited = StoreBytes();
      FrmMain->close();
    });
    BoxSeen box, told;
    std::vector<Answer> answers;
    if (choice == "Retry") {
      answers.push_back([&](QWidget& modal) {
        fs::remove(menuFile);
        Choose(choice, &box)(modal);
      });
    } else if (choice == "Escape") {
      answers.push_back(Escape(&box));
      answers.push_back(Choose(QStringLiteral("OK"), &told));
    } else {
      answers.push_back(Choose(choice, &box));
      if (choice == "Save a copy…") answers.push_back(EnterFileName(copy));
      if (choice == "Save a copy…") answers.push_back(Choose(QStringLiteral("OK"), &told));
    }
    const Answers given(answers);
    QCOMPARE(RunProgram(*Application(), Dir()), exitCode);
    QCOMPARE(given.Given(), answers.size());
    QCOMPARE(box.text, QStringLiteral("Cannot create file ") + QString::fromStdString(menuFile.string()) + '.');
    QCOMPARE(box.informative, QStringLiteral("Is a directory.\n\nYour edits are not saved yet."));
    QCOMPARE(box.buttons, QStringList({"Discard", "Retry", "Save a copy…"}));
    QCOMPARE(box.defaultButton, QStringLiteral("Retry"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.overTheWindow, "asked while the edits are still shown");
    QVERIFY(!edited.empty());
    if (choice == "Retry") QVERIFY(test::ReadFile(menuFile) == edited);
    if (choice == "Save a copy…") {
      QVERIFY(test::ReadFile(copy) == edited);
      QCOMPARE(told.text, QStringLiteral("The menu was saved to %1.").arg(QString::fromStdString(copy.string())));
    }
    if (choice == "Discard") QCOMPARE(test::Listing(Dir()), std::string("interface;"));
    if (choice == "Escape") {
      std::vector<fs::path> kept;
      for (const auto& entry : fs::directory_iterator(Journal().parent_path()))
        if (entry.path().filename().string().starts_with("CommButtons-")) kept.push_back(entry.path());
      QCOMPARE(kept.size(), std::size_t{1});
      QVERIFY(test::ReadFile(kept.front()) == edited);
      QCOMPARE(told.text, QStringLiteral("The menu was saved to %1.").arg(QString::fromStdString(kept[0].string())));
      fs::remove(kept.front());
    }
    QVERIFY2(!fs::exists(Journal()), "the edit is saved or given up");
  }

  // A save at exit that fails without edits is told once, and the run ends.
  void failedSaveAtExitWithoutEditsIsToldOnce() {
    MakeGame();
    fs::create_directories(MenuFile());
    QTimer::singleShot(0, [] { FrmMain->close(); });
    BoxSeen box;
    const Answers given({Choose(QStringLiteral("OK"), &box)});
    QCOMPARE(RunProgram(*Application(), Dir()), 1);
    QCOMPARE(given.Given(), 1u);
    QCOMPARE(box.text, QStringLiteral("Cannot create file ") + QString::fromStdString(MenuFile().string()) + '.');
    QCOMPARE(box.informative, QStringLiteral("Is a directory."));
    QCOMPARE(box.buttons, QStringList({"OK"}));
  }

  // A save now (Ctrl+S) that fails never offers to throw the edits away:
  // Retry, "Save a copy…" or Cancel, which keeps them unsaved, the marker
  // and the journal with them; the exit's save then writes them.
  void failedSaveNowOffersRetryCopyAndCancel() {
    StartPlacing();
    Activate();
    Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(5, 5));
    const std::string edited = StoreBytes();
    fs::create_directories(MenuFile());
    BoxSeen box;
    const Answers given({Choose(QStringLiteral("Cancel"), &box)});
    Keys(QKeySequence::Save);
    QTRY_COMPARE(given.Given(), 1u);
    QCOMPARE(box.buttons, QStringList({"Cancel", "Retry", "Save a copy…"}));
    QCOMPARE(box.defaultButton, QStringLiteral("Retry"));
    QCOMPARE(Caption(), QStringLiteral("* Tavrin v1.0.0.0"));
    QVERIFY(fs::exists(Journal()));
    fs::remove(MenuFile());
    cleanup();
    QVERIFY(test::ReadFile(MenuFile()) == edited);
  }

  // The menu file is replaced on disk while the editor runs, and the run
  // has an edit: the save at exit asks, the copy being the default.
  void menuChangedOnDiskIsAskedAbout_data() {
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("mineInTheFile");
    QTest::addColumn<bool>("mineInACopy");
    QTest::newRow("overwrite") << "Keep mine and overwrite" << true << false;
    QTest::newRow("copy") << "Keep theirs, save mine as a copy" << false << true;
    QTest::newRow("discard") << "Discard mine" << false << false;
  }

  void menuChangedOnDiskIsAskedAbout() {
    QFETCH(QString, choice);
    QFETCH(bool, mineInTheFile);
    QFETCH(bool, mineInACopy);
    MakeGame();
    const std::string theirs = test::Header(0, 0);
    std::string mine;
    QTimer::singleShot(0, [&] {
      PlaceCrawl();
      mine = StoreBytes();
      test::WriteFile(MenuFile(), theirs);
      FrmMain->close();
    });
    BoxSeen box, told;
    std::vector<Answer> answers{Choose(choice, &box)};
    if (mineInACopy) answers.push_back(Choose(QStringLiteral("OK"), &told));  // where the copy went
    const Answers given(answers);
    QCOMPARE(RunProgram(*Application(), Dir()), mineInTheFile ? 0 : 1);
    QCOMPARE(given.Given(), answers.size());
    QVERIFY(box.text.contains(QStringLiteral("was changed by another program")));
    QVERIFY2(box.overTheWindow, "asked while the edits are still shown");
    QCOMPARE(box.defaultButton, QStringLiteral("Keep theirs, save mine as a copy"));
    QVERIFY(test::ReadFile(MenuFile()) == (mineInTheFile ? mine : theirs));
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(Dir() / "interface"))
      if (entry.path().filename().string().starts_with("CommButtons.mine-")) copies.push_back(entry.path());
    QCOMPARE(copies.size(), std::size_t{mineInACopy});
    if (mineInACopy) {
      QVERIFY(test::ReadFile(copies.front()) == mine);
      QCOMPARE(told.text,
               QStringLiteral("The menu was saved to %1.").arg(QString::fromStdString(copies.front().string())));
    }
    QVERIFY(!fs::exists(Journal()));
  }

  // A second editor on the menu file (here the test itself holds the lock):
  // the box names it, the caption says read-only, a release assigns
  // nothing, and nothing is written at exit.
  void secondEditorOpensReadOnly() {
    MakeGame();
    const TFileLock other(MenuFile());
    QCOMPARE(other.State(), TFileLock::TState::Held);
    BoxSeen box;
    const Answers given({Choose(QStringLiteral("OK"), &box)});
    Start();
    QCOMPARE(given.Given(), 1u);
    QVERIFY2(box.text.contains(QStringLiteral("is being edited by another Tavrin (process %1)").arg(::getpid())),
             qPrintable(box.text));
    QCOMPARE(Caption(), QStringLiteral(" (read-only) Tavrin v1.0.0.0"));
    // The window system adds the application's title to a caption that does
    // not end in it: this one is shown once.
    QVERIFY(Caption().endsWith(Application()->Title()));
    ChoosePage(QStringLiteral("Human"));
    const std::string before = StoreBytes();
    Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(61, 61));
    QVERIFY(StoreBytes() == before);
    QVERIFY(!fs::exists(Journal()));
    cleanup();
    QVERIFY(!fs::exists(MenuFile()));
  }

  // Where no lock of either kind can be had (something other than a file at
  // the lock file's name, a state folder that cannot be made), the editor
  // says so once and goes on, writable.
  void noLockIsToldOnceAndTheRunWrites() {
    MakeGame();
    fs::create_directories(Dir() / "interface" / "CommButtons.dat.lock");
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    test::WriteFile(Dir() / "file", "");
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString((Dir() / "file" / "state").string()));
    BoxSeen box;
    const Answers given({Choose(QStringLiteral("OK"), &box)});
    Start();
    qputenv("XDG_STATE_HOME", state);
    QCOMPARE(given.Given(), 1u);
    QCOMPARE(box.text,
             QStringLiteral("The menu file %1 cannot be locked.").arg(QString::fromStdString(MenuFile().string())));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(Caption(), QStringLiteral(" Tavrin v1.0.0.0"));
    PlaceCrawl();
    const std::string edited = StoreBytes();
    cleanup();
    QVERIFY(test::ReadFile(MenuFile()) == edited);
  }

  // A menu file that does not load: the box says under its line which file,
  // that it is left alone, and how to get the default menu back.
  void damagedMenuFileIsExplainedInTheBox() {
    MakeGame();
    test::WriteFile(MenuFile(), test::Header(5, 0));
    BoxSeen box;
    const Answers given({Choose(QStringLiteral("OK"), &box)});
    Start();
    QCOMPARE(given.Given(), 1u);
    QCOMPARE(box.text, QStringLiteral("Stream read error."));
    QCOMPARE(box.informative, QStringLiteral("The menu file %1 is damaged. It is left as it is, and nothing is saved "
                                             "in this run. To start again from the default menu, delete the file or "
                                             "move it away.")
                                  .arg(QString::fromStdString(MenuFile().string())));
    QCOMPARE(Caption(), QStringLiteral(" (read-only) Tavrin v1.0.0.0"));
    cleanup();
    QVERIFY(test::ReadFile(MenuFile()) == test::Header(5, 0));
  }

  // A journal that a killed run left: its edits are offered at the next
  // start, restored into the store (the default) or discarded; those of a
  // menu file that has changed since are offered as a copy instead.
  void journalledEditsAreOfferedAtStart_data() {
    QTest::addColumn<bool>("fileChanged");
    QTest::addColumn<QString>("choice");
    QTest::newRow("restore") << false << "Restore";
    QTest::newRow("discard") << false << "Discard";
    QTest::newRow("changed file, copy") << true << "Save as a copy";
    QTest::newRow("changed file, discard") << true << "Discard";
  }

  void journalledEditsAreOfferedAtStart() {
    QFETCH(bool, fileChanged);
    QFETCH(QString, choice);
    MakeGame();
    // The store that the run had: the default menu, built by a start.
    Start();
    const std::string expected = StoreBytes();
    cleanup();
    fs::remove(MenuFile());
    // Its journal: three edits, then a record torn by the kill.
    const std::vector<TCellEdit> edits = {{1, 1, 4, 0, 10}, {1, 2, 8, 1, 7}, {5, 0, 0, 0, 0}};
    std::string journal = JournalHeaderBytes({MenuFile().string(), {}, 68, 239});
    for (const TCellEdit& edit : edits) journal += JournalRecordBytes(edit);
    journal += JournalRecordBytes({2, 0, 0, 0, 1}).substr(0, 9);
    test::WriteFile(Journal(), journal);
    if (fileChanged) test::WriteFile(MenuFile(), expected);  // the same menu, but a file now

    BoxSeen box;
    std::vector<Answer> answers{Choose(choice, &box)};
    if (choice == "Save as a copy") answers.push_back(Choose(QStringLiteral("OK")));  // where the copy went
    const Answers given(answers);
    Start();
    QCOMPARE(given.Given(), answers.size());
    QVERIFY2(box.text.contains(QStringLiteral("left 3 unsaved edits of the menu file")), qPrintable(box.text));
    QCOMPARE(box.defaultButton, fileChanged ? QStringLiteral("Save as a copy") : QStringLiteral("Restore"));
    TCommButtonMenu withEdits;
    {
      std::istringstream in(expected);
      withEdits.LoadFromStream(in);
    }
    for (const TCellEdit& edit : edits)
      withEdits.Pages(edit.Page).Cells[edit.Variant][edit.Cell][edit.Slot] = static_cast<std::int16_t>(edit.Button);
    const std::string restored = test::Save(withEdits);
    if (choice == "Restore") {
      QVERIFY(StoreBytes() == restored);
      QVERIFY2(fs::exists(Journal()), "kept until the save");
      cleanup();
      QVERIFY(test::ReadFile(MenuFile()) == restored);
    } else {
      QVERIFY(StoreBytes() == expected);
      cleanup();
    }
    QVERIFY(!fs::exists(Journal()));
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(Dir() / "interface"))
      if (entry.path().filename().string().starts_with("CommButtons.recovered-")) copies.push_back(entry.path());
    QCOMPARE(copies.size(), std::size_t{choice == "Save as a copy"});
    if (!copies.empty()) QVERIFY(test::ReadFile(copies.front()) == restored);
  }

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
    const QString plain = QStringLiteral(" Tavrin v1.0.0.0"), marked = '*' + plain;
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

  // Ctrl+S asks what the save at exit asks; here the menu file was changed
  // by another program. Each answer settles the edits: the marker goes.
  void saveNowAsksAsTheExitDoes_data() { menuChangedOnDiskIsAskedAbout_data(); }

  void saveNowAsksAsTheExitDoes() {
    QFETCH(QString, choice);
    QFETCH(bool, mineInTheFile);
    QFETCH(bool, mineInACopy);
    StartPlacing();
    Activate();
    Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(5, 5));
    const std::string mine = StoreBytes(), theirs = test::Header(0, 0);
    test::WriteFile(MenuFile(), theirs);
    BoxSeen told;
    std::vector<Answer> answers{Choose(choice)};
    if (mineInACopy) answers.push_back(Choose(QStringLiteral("OK"), &told));  // where the copy went
    const Answers given(answers);
    Keys(QKeySequence::Save);
    QTRY_COMPARE_WITH_TIMEOUT(given.Given(), answers.size(), HangBoundMs);
    QVERIFY(test::ReadFile(MenuFile()) == (mineInTheFile ? mine : theirs));
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(Dir() / "interface"))
      if (entry.path().filename().string().starts_with("CommButtons.mine-")) copies.push_back(entry.path());
    QCOMPARE(copies.size(), std::size_t{mineInACopy});
    if (mineInACopy) {
      QVERIFY(test::ReadFile(copies.front()) == mine);
      QCOMPARE(told.text,
               QStringLiteral("The menu was saved to %1.").arg(QString::fromStdString(copies.front().string())));
    }
    QCOMPARE(Caption(), QStringLiteral(" Tavrin v1.0.0.0"));
    QVERIFY(!fs::exists(Journal()));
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
    QCOMPARE(Caption(), QStringLiteral("* Tavrin v1.0.0.0"));
    const std::string restored = StoreBytes();
    QCOMPARE(Slots(1, 1, 4).first, 10);
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == restored);
    ChoosePage(QStringLiteral("Human"));
    Click(FrmMain->PageButtonsNature, Qt::LeftButton, QPoint(61, 61));
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == restored);
    QCOMPARE(Caption(), QStringLiteral("* Tavrin v1.0.0.0"));
    const auto journalled = ReadMenuJournal(test::ReadFile(Journal()));
    QVERIFY(journalled && journalled->Edits.size() == 3);
    Keys(QKeySequence::Save);
    QVERIFY(test::ReadFile(MenuFile()) == restored);
    QCOMPARE(Caption(), QStringLiteral(" Tavrin v1.0.0.0"));
    QVERIFY(!fs::exists(Journal()));
  }

  // Tooltips, shown where the pointer rests: a preview's cell (its slots, a
  // number that names no button), a thumbnail (the page it opens, with the
  // page's name when the menu has it), a page.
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

    // Not on a preview: no menu.
    Point(FrmMain->Label7, QPoint(2, 2));
    Key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!QApplication::activePopupWidget());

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
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), HangBoundMs);
    QCOMPARE(Slots(page, 1, 4), std::make_pair(first ? 0 : filled.first, second ? 0 : filled.second));
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == before);

    // On an empty cell every entry is there, and none can be chosen.
    Point(FrmMain->PageButtonsAmer, QPoint(100, 100));
    Key(Qt::Key_Menu);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 3);
    for (QAction* action : menu->actions()) QVERIFY(!action->isEnabled());
    menu->close();
  }

  // The page list has the focus at start, so the arrow keys choose pages at
  // once; Tab goes from list to list and to the tabs, never to a control
  // that does nothing.
  void keyboardGoesWhereSomethingHappens() {
    MakeGame();
    Start();
    Activate();
    QCOMPARE(QApplication::focusWidget(), FrmMain->PageList);
    Key(Qt::Key_Down);
    QCOMPARE(SelectedCount(FrmMain->PageList), 1);
    QVERIFY(FrmMain->Label7->text().startsWith(QStringLiteral("ID: ")));

    const QList<QWidget*> working = {FrmMain->PageList, FrmMain->ButtonListView, FrmMain->ButtonList,
                                     FrmMain->PageControl1->tabBar()};
    for (QWidget* tab : {FrmMain->TabSheet1, FrmMain->TabSheet2}) {
      FrmMain->PageControl1->setCurrentWidget(tab);
      QSet<QWidget*> reached;
      for (int i = 0; i < 12; ++i) {
        Key(Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
      }
      for (QWidget* widget : reached) QVERIFY2(working.contains(widget), qPrintable(widget->objectName()));
      QVERIFY(reached.contains(tab == FrmMain->TabSheet1 ? FrmMain->ButtonListView : FrmMain->ButtonList));
    }
  }

  // In a read-only run nothing is undone, no cell's menu opens and Ctrl+S
  // writes nothing.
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
    Keys(QKeySequence::Save);
    QVERIFY(StoreBytes() == before);
    QVERIFY(!fs::exists(MenuFile()));
    QCOMPARE(Caption(), QStringLiteral(" (read-only) Tavrin v1.0.0.0"));
  }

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

  // Ctrl+O opens another game folder in place of the first: the first one's
  // session ends as the exit ends it (its edits saved, its lock let go),
  // the second starts as a start-up does (its own menu, its own history),
  // and the dialog offers the folders opened last. A folder that does not
  // start leaves the empty window with its error, and Ctrl+O works again.
  // The history keeps five folders, the newest first.
  void ctrlOOpensAnotherGameFolder() {
    MakeGame();
    const QTemporaryDir secondDir, brokenDir;
    const fs::path second = secondDir.path().toStdString(), broken = brokenDir.path().toStdString();
    MakeGameIn(second);
    test::WriteFile(second / "interface" / "CommButtons.dat", test::Header(0, 0));
    StartPlacing();
    Activate();
    Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(5, 5));
    const std::string firstEdited = StoreBytes();

    QStringList history;
    const Answers toSecond({[&](QWidget& modal) {
      if (auto* dialog = qobject_cast<QFileDialog*>(&modal)) history = dialog->history();
      EnterFileName(second)(modal);
    }});
    Keys(QKeySequence::Open);
    QTRY_COMPARE(toSecond.Given(), 1u);
    QVERIFY(history.contains(QString::fromStdString(Dir().string())));
    QVERIFY(test::ReadFile(MenuFile()) == firstEdited);
    QVERIFY(!fs::exists(Journal()));
    QVERIFY2(!fs::exists(Dir() / "interface" / "CommButtons.dat.lock"), "the first folder's lock is let go");
    QCOMPARE(InterfaceDir, second / "interface");
    QCOMPARE(Count(FrmMain->PageList), 0);
    QCOMPARE(Count(FrmMain->ButtonListView), 1);  // "None"
    QCOMPARE(Caption(), QStringLiteral(" Tavrin v1.0.0.0"));
    QCOMPARE(FrmMain->Label7->text(), QStringLiteral("Label7"));
    Activate();                // back from the dialog
    Keys(QKeySequence::Undo);  // the first folder's history is not this one's
    QVERIFY(test::ReadFile(second / "interface" / "CommButtons.dat") == test::Header(0, 0));

    BoxSeen box;
    const Answers toBroken({EnterFileName(broken), Choose(QStringLiteral("OK"), &box)});
    Activate();
    Keys(QKeySequence::Open);
    QTRY_COMPARE(toBroken.Given(), 2u);
    QCOMPARE(box.text, QStringLiteral("Invalid filename."));
    QCOMPARE(Count(FrmMain->PageList), 0);
    QVERIFY(!fs::exists(second / "interface" / "CommButtons.dat.lock"));

    const Answers back({EnterFileName(Dir())});
    Activate();
    Keys(QKeySequence::Open);
    QTRY_COMPARE(back.Given(), 1u);
    QCOMPARE(Count(FrmMain->PageList), 68);
    QVERIFY(StoreBytes() == firstEdited);
    ChoosePage(QStringLiteral("Human"));
    ChooseThumbnail(Button(QStringLiteral("Walk")));
    Click(FrmMain->PageButtonsNature, Qt::LeftButton, QPoint(61, 61));
    const std::string againEdited = StoreBytes();
    QVERIFY(againEdited != firstEdited);
    cleanup();
    QVERIFY(test::ReadFile(MenuFile()) == againEdited);
    // A folder that did not open is not offered again.
    QCOMPARE(TRecentFolders::List().mid(0, 2),
             QStringList({QString::fromStdString(Dir().string()), QString::fromStdString(second.string())}));
  }

  void recentFoldersKeepTheLastFive() {
    const QTemporaryDir config;
    const QByteArray before = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    for (const char* folder : {"/a", "/b", "/c", "/b", "/d", "/e", "/f"}) TRecentFolders::Remember(folder);
    const QStringList kept = TRecentFolders::List();
    qputenv("XDG_CONFIG_HOME", before);
    QCOMPARE(kept, QStringList({"/f", "/e", "/d", "/b", "/c"}));
  }

  void editsReachTheFileAtExit() {
    MakeGame();
    Start();
    ChoosePage(QStringLiteral("Human"));
    const int page = CurrentRow(FrmMain->PageList);
    ChooseThumbnail(Button(QStringLiteral("Walk")));
    Click(FrmMain->PageButtonsRus, Qt::LeftButton, QPoint(5, 5));
    const std::string expected = StoreBytes();
    cleanup();
    const std::string saved = test::ReadFile(Dir() / "interface" / "CommButtons.dat");
    QVERIFY(saved == expected);
    std::int16_t cell;
    std::memcpy(&cell, saved.data() + 8 + 199 * page + 55 + 36 * 3, 2);
    QCOMPARE(cell, Button(QStringLiteral("Walk")));
  }
};

int main(int argc, char** argv) {
  // The offscreen platform with one screen wider than the window and not as
  // tall.
  QTemporaryFile screens;
  if (!screens.open() ||
      screens.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1280, "height": 600}]})") < 0 ||
      !screens.flush())
    return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
  // A box that no answer closes fails its test, after a longer time than
  // any wait in it, so that a wait that runs out fails by its own check.
  qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(2 * test::TWindowTest::HangBoundMs));
  // The recovery journals go to a state folder of the run's own.
  QTemporaryDir state;
  if (!state.isValid()) return 2;
  qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
  // The folders opened last go to a settings folder of the run's own too.
  QTemporaryDir config;
  if (!config.isValid()) return 2;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  TApplication app(argc, argv);
  TestFrmMain test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
