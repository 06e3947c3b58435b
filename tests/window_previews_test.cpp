#include <QTabWidget>
#include <QtTest>
#include <array>
#include <cstring>

#include "CommPanelButtons.h"
#include "FormMain.h"
#include "PreviewLabel.h"
#include "WindowTestSupport.h"

// The pages and their four previews: what a page shows, and the cells
// assigned with the mouse, each press and release where it belongs, also in
// a damaged menu.
class TestWindowPreviews : public test::TWindowTest {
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

 private slots:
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
};

static const test::TWindowSuite<TestWindowPreviews> Suite;

#include "window_previews_test.moc"
