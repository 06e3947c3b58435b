/*
 * Checks the window's lists, button details and icon picker against a made-up game, and the
 * models, name search, delegate and view behind them on their own. Tests of the whole window call
 * MakeGame, then Start, and read the widgets through FrmMain; the others build their own store,
 * names or views. Several tests take the expected result from a slower or standard counterpart
 * (Qt's match, a QListView, a plain scan of the names), so both sides must be given the same
 * input. One numbering runs through the file: record i is row i of the pages and lines but row i +
 * 1 of the thumbnails, whose row 0 is "None".
 */
#include <QComboBox>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTabWidget>
#include <QtTest>

#include "ButtonThumbnailDelegate.h"
#include "CommPanelButtons.h"
#include "FormMain.h"
#include "MenuBytes.h"
#include "MenuListModel.h"
#include "NameSearch.h"
#include "UniformListView.h"
#include "WindowTestSupport.h"

namespace {

// Names for the type-ahead's search: of every length around a key's eight
// characters, some alike in their first eight, with Windows-1252 letters
// that fold alike or not.
const std::vector<std::string>& SearchNames() {
  // Static because the searches are given string_views into these strings. The order matters for
  // what is found first: "Attack" stands at 0 and again at 12, and entries 1, 2 and 3 share their
  // first eight letters once case is folded. "Stra\xDF" and "e" are separate literals because the
  // hex escape would otherwise take the e as another digit, and "a\0b" needs its length given or
  // it would end at the zero byte.
  static const std::vector<std::string> names = {"Attack",
                                                 "attackground",
                                                 "AttackGroundTwice",
                                                 "ATTACKGR",
                                                 "",
                                                 "Move",
                                                 "\xC9t\xE9",
                                                 "\xE9T\xC9 \x80",
                                                 "Stra\xDF"
                                                 "e",
                                                 "STRASSE",
                                                 "attackgr",
                                                 "m",
                                                 "Attack",
                                                 "x",
                                                 "attackgroundt",
                                                 "Attac",
                                                 std::string("a\0b", 3),
                                                 "\xDF",
                                                 "Walk",
                                                 "\xC9"};
  return names;
}

// The three lists' models over one store.
struct TListModels {
  TMenuListModel Pages{TMenuListModel::TKind::Pages, nullptr};
  TMenuListModel Lines{TMenuListModel::TKind::ButtonLines, nullptr};
  TMenuListModel Thumbnails{TMenuListModel::TKind::Thumbnails, nullptr};

  // Filling the three from one store lets a test compare the same record across them by row
  // number.
  explicit TListModels(const TCommButtonMenu& store) {
    for (TMenuListModel* model : {&Pages, &Lines, &Thumbnails}) model->Fill(store);
  }
};

}  // namespace

// The three lists and the button details: the thumbnails and their
// painting, the icon picker, the models over the store, the type-ahead, and
// the views that place and move through the entries as Qt's list view does.
class TestWindowLists : public test::TWindowTest {
  Q_OBJECT

 private slots:
  // Follows the details through changes of line: the labels and the picker are read again after
  // each one. The last part checks that the list of lines and the list of thumbnails each keep
  // their own current row.
  void buttonDetails() {
    MakeGame();
    Start();
    FrmMain->PageControl1->setCurrentWidget(FrmMain->TabSheet2);
    // The record's number serves directly as the row here, since the lines have no "None" entry in
    // front.
    const int transport = FindIconByName("Transport");
    SetCurrentRow(FrmMain->ButtonList, transport);
    QCOMPARE(FrmMain->ButtonName->text(), QStringLiteral("Transport"));
    QCOMPARE(FrmMain->Label4->text(), QStringLiteral("0"));
    QCOMPARE(FrmMain->Label5->text(), QStringLiteral("196"));
    QCOMPARE(FrmMain->Label6->text(), QStringLiteral("0"));
    QCOMPARE(FrmMain->Label8->text(), QStringLiteral("Next: 54"));
    QCOMPARE(FrmMain->ButtonIcon->currentIndex(), 0);

    // Label6 shows the image number and the picker selects the entry of the same number, so 10 is
    // expected in both.
    SetCurrentRow(FrmMain->ButtonList, FindIconByName("Crawl"));
    QCOMPARE(FrmMain->Label6->text(), QStringLiteral("10"));
    QCOMPARE(FrmMain->Label8->text(), QStringLiteral("Next: 0"));
    QCOMPARE(FrmMain->ButtonIcon->currentIndex(), 10);

    // An image index with no picture selects no entry.
    CommButtonMenu->Buttons(0).ImageIndex = 0xFFFF;
    // The store was changed behind the window's back, so it is this change of line that brings the
    // new image number into the details. The label then shows the raw 65535 while the picker has
    // nothing to select.
    SetCurrentRow(FrmMain->ButtonList, 0);
    QCOMPARE(FrmMain->Label6->text(), QStringLiteral("65535"));
    QCOMPARE(FrmMain->ButtonIcon->currentIndex(), -1);

    // Choosing a thumbnail leaves the details and the line alone.
    FrmMain->PageControl1->setCurrentWidget(FrmMain->TabSheet1);
    // Row 7 here and row 3 below differ from the other list's current row, so a choice carried
    // over from one list to the other would show.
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
    // The image must lie some way down the picker, so that having it among the visible rows says
    // something about where the popup opens.
    SetCurrentRow(FrmMain->ButtonList, FindIconByName("Attack"));  // image 7
    QComboBox* picker = FrmMain->ButtonIcon;
    Click(picker, Qt::LeftButton, picker->rect().center());
    QAbstractItemView* view = picker->view();
    // The popup may appear only after some turns of the event loop, and the geometry read below
    // needs it on screen.
    QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), HangBoundMs);

    const QRect shown = view->viewport()->rect();
    QList<int> rows;
    // A row counts only if its whole rectangle lies in the viewport, so a ninth entry cut off at
    // the edge is left out, and a popup a little too short gives 7 instead of 8.
    for (int row = 0; row < picker->count(); ++row)
      if (shown.contains(view->visualRect(picker->model()->index(row, 0)))) rows.append(row);
    QCOMPARE(rows.size(), 8);
    QVERIFY(rows.contains(7));
    QVERIFY(view->verticalScrollBar()->isVisible());  // the other 32 are reached by scrolling
    const QImage shot = view->viewport()->grab().toImage();
    // Counts the pixels that have exactly the tile's colour. A whole icon at its own size gives 41
    // * 41 = 1681; a clipped or scaled one gives another number. QRect's bottom() and right() are
    // the last pixels inside, hence <= in both loops.
    for (int row : rows) {
      const QRect entry = view->visualRect(picker->model()->index(row, 0));
      int iconPixels = 0;
      for (int y = entry.top(); y <= entry.bottom(); ++y)
        for (int x = entry.left(); x <= entry.right(); ++x) iconPixels += shot.pixelColor(x, y) == TileColour(row, 1);
      QCOMPARE(iconPixels, 41 * 41);
    }
    // An open popup takes the mouse and keyboard, so it is closed before the test ends.
    picker->hidePopup();
  }

  void thumbnailsShowTheAmericanIcons() {
    MakeGame();
    Start();
    QAbstractItemView* view = FrmMain->ButtonListView;
    const QImage shot = view->viewport()->grab().toImage();
    // visualRect answers in viewport coordinates, and the shot is of the viewport, so the point
    // can be used in the picture as it is.
    const auto imageCentre = [&](int position) {
      const QRect item = view->visualRect(Entry(view, position));
      return TButtonThumbnailDelegate::ImageRect(item).center();
    };
    // "None" has a black picture; "Crawl" shows American image 10; "Move"
    // shows image 3.
    QCOMPARE(QColor(shot.pixel(imageCentre(0))), QColor(Qt::black));
    // Button gives the position among the thumbnails, with "None" counted, unlike FindIconByName
    // above, whose result is a row of the lines.
    QCOMPARE(QColor(shot.pixel(imageCentre(Button(QStringLiteral("Crawl"))))), TileColour(10, 1));
    QCOMPARE(QColor(shot.pixel(imageCentre(1))), TileColour(3, 1));
  }

  // The valid numbers run from 0 to 2 * Bands - 1. The rows take both ends, the first number
  // beyond each end, and one far outside.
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
    // A one-item model stands in for the thumbnails: the handler gets its image number from
    // Qt::UserRole and needs nothing else from the item.
    QStandardItemModel items(1, 1);
    items.setData(items.index(0, 0), imageIndex, Qt::UserRole);
    const QModelIndex item = items.index(0, 0);
    QImage canvas(200, 120, QImage::Format_ARGB32_Premultiplied);
    // White is neither the black of a missing picture nor, in these checks, an expected tile
    // colour, so untouched pixels can be told apart.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    // A 41 pixel icon in this 82x76 rectangle starts at 100 + (82 - 41) / 2 = 120 and 20 + (76 -
    // 41) / 2 = 37, both divisions rounding down.
    FrmMain->ButtonListViewItemImageDraw(item, painter, QRect(100, 20, 82, 76));
    painter.end();
    // The icon lies centred: from (120, 37) to (161, 78).
    const QColor centre = canvas.pixelColor(140, 57);
    // The conditional calls TileColour only for a number that has a picture, so -1 and 65535 never
    // reach it.
    QCOMPARE(centre, black ? QColor(Qt::black) : TileColour(imageIndex, 1));
    // x = 119 is one pixel left of the icon but still inside the rectangle: a missing picture
    // blackens the whole rectangle, while a real one leaves its surroundings alone. x = 99 below
    // is one pixel outside and must stay white either way.
    QCOMPARE(canvas.pixelColor(119, 57), black ? QColor(Qt::black) : QColor(Qt::white));
    QCOMPARE(canvas.pixelColor(99, 57), QColor(Qt::white));
  }

  // The thumbnail painting needs only its list and the two image handlers:
  // the picture is painted where the first handler says so, into the
  // item's image rectangle.
  void thumbnailsArePaintedByTheHandlersGiven() {
    // A plain QListWidget, with no game and no main window, shows that the delegate does not
    // depend on either.
    QListWidget list;
    list.setViewMode(QListView::IconMode);
    list.setGridSize(TButtonThumbnailDelegate::CellSize);
    list.addItems({QStringLiteral("drawn"), QStringLiteral("left alone")});
    QList<QRect> drawnInto;
    // The first handler answers through its isCustom reference, by the caption; the second paints
    // and also notes each rectangle it was given, so the test can check both the pixels and the
    // calls.
    list.setItemDelegate(new TButtonThumbnailDelegate(
        &list, [](const QModelIndex& item, bool& isCustom) { isCustom = item.data().toString() == "drawn"; },
        [&](const QModelIndex&, QPainter& canvas, const QRect& rect) {
          canvas.fillRect(rect, Qt::red);
          drawnInto.append(rect);
        }));
    list.resize(300, 200);
    list.show();
    // Item rectangles are reliable only once the list has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&list, HangBoundMs));
    const QImage shot = list.viewport()->grab().toImage();
    const QRect drawn = TButtonThumbnailDelegate::ImageRect(list.visualItemRect(list.item(0)));
    const QRect leftAlone = TButtonThumbnailDelegate::ImageRect(list.visualItemRect(list.item(1)));
    QVERIFY(!drawnInto.isEmpty());
    // The list may be painted more than once, on being shown and again for the grab, so the number
    // of calls is left open and each rectangle is checked. An entry for the second item would fail
    // here too.
    for (const QRect& rect : drawnInto) QCOMPARE(rect, drawn);
    QCOMPARE(shot.pixelColor(drawn.center()), QColor(Qt::red));
    QVERIFY(shot.pixelColor(leftAlone.center()) != QColor(Qt::red));
  }

  void typeAheadFindsAThumbnailByCaption() {
    MakeGame();
    Start();
    FrmMain->ButtonListView->setFocus();
    // The letters must count as one text: Qt's item views join keys that follow each other
    // quickly, and after a pause a key starts a new search.
    QTest::keyClicks(FrmMain->ButtonListView, QStringLiteral("Crawl"));
    QCOMPARE(CurrentRow(FrmMain->ButtonListView), Button(QStringLiteral("Crawl")));
    // The selection must move along with the current entry and not gather the entries passed while
    // typing.
    QCOMPARE(SelectedCount(FrmMain->ButtonListView), 1);
  }

  // The lists' entries, straight from the store, at the edges.
  void listModelsAtTheEdges_data() {
    // One list of names serves for both pages and buttons, so a single column of expected texts
    // fits all three models.
    QTest::addColumn<QByteArrayList>("names");  // of the pages, and of as many buttons
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("empty store") << QByteArrayList{} << QStringList{};
    QTest::newRow("one record") << QByteArrayList{"Root"} << QStringList{"Root"};
    QTest::newRow("a name of 50 bytes") << QByteArrayList{QByteArray(50, 'n'), ""}
                                        << QStringList{QString(50, 'n'), QString()};
    // Bytes 0x80 to 0x9F are where Windows-1252 departs from Latin-1: 0x80 is the euro sign here
    // and a control character there. The second and third names cover the range from 0xA0 up,
    // where the two agree.
    QTest::newRow("bytes 128 to 255 as Windows-1252")
        << QByteArrayList{"\x80\x8A\x8C\x8E\x9C\x9F", "\xA0\xB5\xC0\xC9\xD7\xDF", "\xE0\xE9\xF7\xFF"}
        << QStringList{QString::fromUtf8("€ŠŒŽœŸ"), QString::fromUtf8("\u00A0µÀÉ×ß"), QString::fromUtf8("àé÷ÿ")};
  }

  void listModelsAtTheEdges() {
    QFETCH(QByteArrayList, names);
    QFETCH(QStringList, shown);
    TCommButtonMenu store;
    test::LoadNamed(store, names, names);
    TListModels models(store);
    const int n = static_cast<int>(names.size());
    QCOMPARE(models.Pages.rowCount(), n);
    QCOMPARE(models.Lines.rowCount(), n);
    // The extra row is "None", which is there even for an empty store; it has image number -1,
    // that is, no picture.
    QCOMPARE(models.Thumbnails.rowCount(), n + 1);
    QCOMPARE(models.Thumbnails.index(0).data().toString(), QStringLiteral("None"));
    QCOMPARE(models.Thumbnails.index(0).data(TMenuListModel::ImageIndexRole).toInt(), -1);
    for (int i = 0; i < n; ++i) {
      QCOMPARE(models.Pages.index(i).data().toString(), shown[i]);
      // A line is the record's number, a space and the name: record 0 named "Root" reads "0 Root".
      // An empty name still leaves the number and the space.
      QCOMPARE(models.Lines.index(i).data().toString(), QString::number(i) + ' ' + shown[i]);
      QCOMPARE(models.Thumbnails.index(i + 1).data().toString(), shown[i]);
      // Record i is expected to carry image i + 7, so record 0 sits in row 1 with image 7. With
      // three different numbers, a mix-up of record, row and image cannot pass.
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
    // The 12 kinds repeat over 125 records, so each name has several holders and the starting row
    // decides which is found. The numbers go up to 124, which gives the lines prefixes of one, two
    // and three digits.
    for (int i = 0; i < 125; ++i) names.append(kinds[i % kinds.size()]);
    TCommButtonMenu store;
    test::LoadNamed(store, names, names);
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
          // Starting from each row tests the wrap as well: from a row after the last match the
          // search has to go on at row 0.
          const QModelIndex start = model->index(from, 0);
          const Qt::MatchFlags typeAhead = Qt::MatchStartsWith | Qt::MatchWrap;
          // The qualified call skips the model's own match and runs Qt's over the captions as the
          // reference. The flags leave out case sensitivity and, like the limit of one hit, must
          // be the same in both calls.
          QCOMPARE(model->match(start, Qt::DisplayRole, text, 1, typeAhead),
                   model->QAbstractListModel::match(start, Qt::DisplayRole, text, 1, typeAhead));
        }
  }

  // A search finds what the names say with any part of the keys made: the
  // keys where they are, the names beyond, for every range of records.
  void typeAheadWhileItsKeysAreMade_data() {
    QTest::addColumn<int>("keyed");
    // With the 20 names above, the rows make 0, 1, 10, 19 and 20 keys, so the border between keyed
    // and unkeyed names falls at both ends and in the middle.
    const int count = static_cast<int>(SearchNames().size());
    QTest::newRow("none") << 0;
    QTest::newRow("the first") << 1;
    QTest::newRow("half") << count / 2;
    QTest::newRow("all but the last") << count - 1;
    QTest::newRow("all") << count;
  }

  void typeAheadWhileItsKeysAreMade() {
    QFETCH(int, keyed);
    const std::vector<std::string>& shown = SearchNames();
    const int count = static_cast<int>(shown.size());
    TNameSearch names([&](int n) { return std::string_view(shown[static_cast<std::size_t>(n)]); });
    names.Reset(count);
    // MakeKeys reports whether all keys are made, so it is true only in the row that asks for the
    // full count.
    QCOMPARE(names.MakeKeys(keyed), keyed == count);
    QCOMPARE(names.Keyed(), keyed);
    // "attackgroundt" is longer than the eight characters a key holds: names 1, 2 and 3 agree with
    // it that far, but only 2 goes on to match, so a key alone cannot settle it.
    const QStringList texts = {"", "a", "ATT", "attackgr", "attackgro", "attackgroundt", "é", "ÉT", "ß", "m", "x"};
    for (const QString& text : texts)
      for (int begin = 0; begin <= count; ++begin)
        for (int end = begin; end <= count; ++end) {
          // The range is half-open, and begin == end leaves -1. For "m" the answer is 5 over all
          // names but 11 once begin is 6; with 10 keys made, the first lies among the keys and the
          // second beyond them.
          int expected = -1;
          for (int n = begin; n < end && expected < 0; ++n)
            if (TNameSearch::StartsWith(shown[static_cast<std::size_t>(n)], text)) expected = n;
          QCOMPARE(names.Find(text, begin, end), expected);
        }
  }

  // The first search makes no keys: it reads the names up to the one it
  // finds, however many follow.
  void typeAheadMakesNoKeysItself() {
    constexpr int Records = 1'000'000;
    int reads = 0;
    // Counts each reading of a name from the construction on, so names read by Reset would be
    // counted as well.
    TNameSearch names([&](int n) {
      ++reads;
      return std::string_view(n == 10 ? "Walk" : "Move");
    });
    names.Reset(Records);
    // No event loop turn comes between Reset and Find, so no idle work can have made keys. Names 0
    // to 10 are the 11 readings allowed below.
    QCOMPARE(names.Find(QStringLiteral("wa"), 0, Records), 10);
    QCOMPARE(names.Keyed(), 0);
    QVERIFY2(reads <= 11, qPrintable(QStringLiteral("%1 names read").arg(reads)));
  }

  // The keys are made in the event loop's idle time, a slice at a time; a
  // reset while they are made drops them and makes those of the new names.
  void typeAheadKeysMadeWhenIdle() {
    // Both lists are longer than one slice: the first leaves work over after a single MakeKeys,
    // and the second needs more than one slice to finish.
    const std::vector<std::string> moves(3 * TNameSearch::SliceNames + 5, "Move");
    const std::vector<std::string> walks(TNameSearch::SliceNames + 7, "Walk");
    const std::vector<std::string>* shown = &moves;
    // The names are read through the pointer, so pointing it elsewhere changes what the search
    // sees. The callback does not check n against the list's size; the pointer and the count given
    // to Reset therefore have to change together, with no event loop turn in between.
    TNameSearch names([&](int n) { return std::string_view((*shown)[static_cast<std::size_t>(n)]); });
    names.Reset(static_cast<int>(moves.size()));
    QVERIFY(!names.MakeKeys(TNameSearch::SliceNames));
    shown = &walks;
    names.Reset(static_cast<int>(walks.size()));
    // The waiting runs the event loop, and that alone makes the keys here, as MakeKeys is not
    // called again.
    QTRY_COMPARE_WITH_TIMEOUT(names.Keyed(), static_cast<int>(walks.size()), HangBoundMs);
    // A key left over from the old names would still answer "mo"; the new names have no such
    // entry.
    QCOMPARE(names.Find(QStringLiteral("mo"), 0, names.Keyed()), -1);
    QCOMPARE(names.Find(QStringLiteral("walk"), 0, names.Keyed()), 0);
  }

  // The lists' views place, scroll and move through their entries as Qt's
  // list view does in its icon mode (the thumbnails' grid) and in its list
  // mode (the lines of the list boxes), keys and clicks alike.
  void viewsMoveAsQtListViews_data() {
    // The narrow grid is the edge case where not even one column fits the width. The last row is
    // the list mode, without a grid.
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
    // Qt's view is set up to match what the other view does by design: equal item sizes and, in
    // the grid, entries that stay put and are laid out anew when the width changes.
    qts.setUniformItemSizes(true);
    if (grid) {
      ours.SetGridSize(TButtonThumbnailDelegate::CellSize);
      qts.setViewMode(QListView::IconMode);
      qts.setMovement(QListView::Static);
      qts.setResizeMode(QListView::Adjust);
      qts.setGridSize(TButtonThumbnailDelegate::CellSize);
    }
    // The views share the model, so an index of one can be compared with an index of the other,
    // but each has its own current entry and scroll position.
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{&ours, &qts}) {
      view->setModel(&model);
      view->setSelectionMode(QAbstractItemView::SingleSelection);
      // Cell contents do not matter here, so no item is custom and nothing is painted for one.
      // Both views get the same kind of delegate so that sizes and hit areas can agree.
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
    // Compares the whole visible state after a step: current entry, scroll bars, the places of
    // some entries, and the entry under points 7 pixels apart. The step's name goes into the
    // message, since the same checks run after each key and click.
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
      // Rows 0 and 46 are the first and last of the 47 entries. Rows scrolled out of sight are
      // compared too, as visualRect places them outside the viewport.
      for (int row : {0, 1, 5, 20, 46})
        QVERIFY2(ours.visualRect(model.index(row)) == qts.visualRect(model.index(row)), qPrintable(where));
      for (int y = 0; y < ours.viewport()->height(); y += 7)
        for (int x = 0; x < ours.viewport()->width(); x += 7)
          QVERIFY2(ours.indexAt(QPoint(x, y)) == qts.indexAt(QPoint(x, y)), qPrintable(where));
    };
    same("at start");
    // The order leads into the edges on purpose: Left and Up follow Home, and Down and Right
    // follow End, where there is no further entry in that direction. A step starts from where the
    // one before ended, so changing one key changes what the later ones test.
    const std::pair<Qt::Key, const char*> keys[] = {
        {Qt::Key_Down, "Down"},     {Qt::Key_Right, "Right"},   {Qt::Key_Right, "Right"},   {Qt::Key_Down, "Down"},
        {Qt::Key_PageDown, "PgDn"}, {Qt::Key_PageDown, "PgDn"}, {Qt::Key_PageDown, "PgDn"}, {Qt::Key_PageDown, "PgDn"},
        {Qt::Key_Up, "Up"},         {Qt::Key_Left, "Left"},     {Qt::Key_PageUp, "PgUp"},   {Qt::Key_End, "End"},
        {Qt::Key_Up, "Up"},         {Qt::Key_PageUp, "PgUp"},   {Qt::Key_PageUp, "PgUp"},   {Qt::Key_Home, "Home"},
        {Qt::Key_Left, "Left"},     {Qt::Key_Up, "Up"},         {Qt::Key_End, "End"},       {Qt::Key_Down, "Down"},
        {Qt::Key_Right, "Right"},
    };
    for (const auto& [key, name] : keys) {
      // Only one window can be active at a time, so each view is activated and focused just before
      // its key, and the comparison waits until both have had it.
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
      // The points are in viewport coordinates, while the click goes to the window; mapTo adds the
      // offset of the view's frame.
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
    // The list takes up the whole growth of the window, 100 by 60, and keeps its corner. The size
    // is waited for because the layout may follow the resize later.
    QTRY_COMPARE_WITH_TIMEOUT(FrmMain->ButtonListView->size(), before + QSize(100, 60), HangBoundMs);
    QCOMPARE(FrmMain->ButtonListView->pos(), QPoint(216, 232));
  }

  void namesAreWindows1252() {
    MakeGame();
    // The braces zero the remaining fields, so the record written to the file holds no stray
    // bytes.
    TCommButton button{};
    button.Name.Assign("\xC9t\xE9 \x80");
    // Eight leading bytes, then the record exactly as it lies in memory, so the layout of
    // TCommButton has to be that of the file. The file is written after MakeGame, and before Start
    // so that the window shows it.
    std::string file(8, '\0');
    file[4] = 1;
    file.append(reinterpret_cast<const char*>(&button), sizeof button);
    test::WriteFile(Dir() / "interface" / "CommButtons.dat", file);
    Start();
    QCOMPARE(Text(FrmMain->ButtonList, 0), QString::fromUtf8("0 Été €"));
    QCOMPARE(Text(FrmMain->ButtonListView, 1), QString::fromUtf8("Été €"));
  }
};

// Nothing here uses Suite by name; constructing it is the point. The .moc include comes after the
// class because a Q_OBJECT class defined in a .cpp file needs its generated code in the same file,
// below the definition.
static const test::TWindowSuite<TestWindowLists> Suite;

#include "window_lists_test.moc"
