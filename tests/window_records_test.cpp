#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include "CommPanelButtons.h"
#include "FileLock.h"
#include "FormMain.h"
#include "MenuBytes.h"
#include "MenuJournal.h"
#include "MenuListModel.h"
#include "SidePanel.h"
#include "WindowTestSupport.h"

namespace fs = std::filesystem;

// The buttons and pages edited in the window: the "Buttons" tab's fields,
// the page list's menu and the new records, each one step of the undo
// history, journalled and saved.
class TestWindowRecords : public test::TWindowTest {
  Q_OBJECT

 private:
  // The reason under ButtonName of a name it refused.
  static QLabel* Refusal() { return FrmMain->findChild<QLabel*>(QStringLiteral("ButtonNameRefusal")); }

  // The line of a button (number) in ButtonList.
  static int Line(const QString& name) { return Button(name) - 1; }

  static const TCommButton& ButtonRecord(int line) { return CommButtonMenu->Buttons(line); }
  static std::string Name(const TShortString& name) { return std::string(name.Text()); }

  // The "Buttons" tab with the button's line chosen by a click.
  static void ChooseButtonLine(int line) {
    ShowButtonsTab();
    ClickItem(FrmMain->ButtonList, line);
    QCOMPARE(CurrentRow(FrmMain->ButtonList), line);
  }

  // The "Buttons" tab with the line of "Crawl" chosen; that line.
  static int ChooseCrawl() {
    const int line = Line(QStringLiteral("Crawl"));
    ChooseButtonLine(line);
    return line;
  }

  // The menu that a key or a click opened, and its entry of that text
  // chosen with a click.
  static void ChooseFromMenu(const QString& entry) {
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu*>(QApplication::activePopupWidget()), HangBoundMs);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
      if (action->text() == entry) chosen = action;
    QVERIFY2(chosen, qPrintable(entry));
    QVERIFY(chosen->isEnabled());
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), HangBoundMs);
  }

  // A right click on a line of a list, which asks for its menu.
  static void RightClickLine(QAbstractItemView* list, int row) {
    list->scrollTo(Entry(list, row));
    Click(list->viewport(), Qt::RightButton, list->visualRect(Entry(list, row)).center());
  }

  // The answer to the page box: the name typed in place of the one there
  // (none: left), the parent chosen (-1: left), then OK; a name refused
  // gives its reason to refused and the box is cancelled.
  static Answer AnswerPageBox(const QString* name, int parent, QString* refused = nullptr) {
    return [=](QWidget& modal) {
      auto* box = qobject_cast<TPageDialog*>(&modal);
      QVERIFY2(box, modal.metaObject()->className());
      auto* field = box->findChild<QLineEdit*>();
      auto* parents = box->findChild<QComboBox*>();
      auto* buttons = box->findChild<QDialogButtonBox*>();
      QVERIFY(field && parents && buttons);
      if (name) {
        Click(field, Qt::LeftButton, field->rect().center());
        QTest::keyClick(box->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        Type(*name);
      }
      if (parent >= 0) {
        // The box opened on the parent: from the first entry down.
        QCOMPARE(box->focusWidget(), parents);
        QTest::keyClick(box->windowHandle(), Qt::Key_Home);
        for (int i = 0; i < parent; ++i) QTest::keyClick(box->windowHandle(), Qt::Key_Down);
        QCOMPARE(parents->currentIndex(), parent);
      }
      QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
      Click(ok, Qt::LeftButton, ok->rect().center());
      if (!box->isVisible()) return;
      QLabel* reason = nullptr;
      for (QLabel* label : box->findChildren<QLabel*>())
        if (label->isVisible() && label->text().startsWith(QStringLiteral("Not renamed"))) reason = label;
      if (refused && reason) *refused = reason->text();
      box->reject();
    };
  }

 private slots:
  // ButtonName keeps a Windows-1252 name of up to 50 bytes at Enter, or
  // when the focus leaves it, as one step; it refuses any other, the reason
  // shown under it until the next typing, and the old name stays. The lists
  // show the new name at once; the journal holds the button as renamed.
  void buttonNameIsKeptOrRefused_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");     // else by a click on another line
    QTest::addColumn<QByteArray>("kept");  // the name's bytes; empty: refused
    QTest::addColumn<QString>("reason");
    QTest::newRow("Windows-1252, at Enter")
        << QStringLiteral("Grenadier \u20AC\u00E9") << true << QByteArray("Grenadier \x80\xE9") << QString();
    QTest::newRow("the focus leaving") << QStringLiteral("Crawler") << false << QByteArray("Crawler") << QString();
    QTest::newRow("fifty bytes") << QString(50, 'x') << true << QByteArray(50, 'x') << QString();
    QTest::newRow("a character outside Windows-1252")
        << QStringLiteral("Gr\u0101nadier") << true << QByteArray()
        << QStringLiteral("\u201CCrawl\u201D not renamed: \u201C\u0101\u201D is not a Windows-1252 character.");
    QTest::newRow("fifty-one bytes, the focus leaving")
        << QString(51, 'x') << false << QByteArray()
        << QStringLiteral("\u201CCrawl\u201D not renamed: the name takes 51 bytes, 50 at most.");
  }

  void buttonNameIsKeptOrRefused() {
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(QByteArray, kept);
    QFETCH(QString, reason);
    MakeGame();
    Start();
    Activate();
    const int line = ChooseCrawl();
    const std::string before = StoreBytes();
    Click(FrmMain->ButtonName, Qt::LeftButton, QPoint(5, 5));
    Key(Qt::Key_A, Qt::ControlModifier);
    Type(typed);
    if (byEnter)
      Key(Qt::Key_Return);
    else
      ClickItem(FrmMain->ButtonList, line + 1);

    if (kept.isEmpty()) {
      QVERIFY(StoreBytes() == before);
      // The field shows the button it shows now: the old name, or the next
      // button's.
      QCOMPARE(FrmMain->ButtonName->text(), Text(FrmMain->ButtonListView, CurrentRow(FrmMain->ButtonList) + 1));
      QVERIFY(Refusal()->isVisible());
      QCOMPARE(Refusal()->text(), reason);
      QVERIFY(Refusal()->geometry().top() > FrmMain->ButtonName->geometry().bottom());
      QCOMPARE(Caption(), ' ' + Title());
      Click(FrmMain->ButtonName, Qt::LeftButton, QPoint(5, 5));
      Type(QStringLiteral("C"));  // the next typing
      QVERIFY(!Refusal()->isVisible());
      return;
    }
    QCOMPARE(Name(ButtonRecord(line).Name), kept.toStdString());
    QCOMPARE(Text(FrmMain->ButtonList, line), QString::number(line) + ' ' + typed);
    QCOMPARE(Text(FrmMain->ButtonListView, line + 1), typed);
    QCOMPARE(Caption(), '*' + (' ' + Title()));
    const auto journal = ReadMenuJournal(test::ReadFile(Journal()));
    QVERIFY(journal && journal->Records.size() == 1);
    QCOMPARE(Name(journal->Records[0].Edit.Button.Name), kept.toStdString());

    // One undo puts the name back (the list having the focus: the field's
    // own keys are its text's).
    ClickItem(FrmMain->ButtonList, line);
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == before);
    QCOMPARE(FrmMain->ButtonName->text(), QStringLiteral("Crawl"));
    QCOMPARE(Caption(), ' ' + Title());
  }

  // An entry picked in ButtonIcon is the button's ImageIndex: the
  // thumbnail, the number beside the picker and the previews that show the
  // button follow, and an undo takes it back.
  void iconPickedIsTheButtonsImage() {
    MakeGame();
    Start();
    Activate();
    ChoosePage(QStringLiteral("Human"));
    // The button in the middle cell, first slot, and its picture there.
    const int line = CommButtonMenu->Pages(CurrentRow(FrmMain->PageList)).Cells[1][4][0] - 1;
    QVERIFY(line >= 0);
    const int image = ButtonRecord(line).ImageIndex, picked = image == 7 ? 8 : 7;
    const QImage before = FrmMain->PageButtonsAmer->Picture();
    QCOMPARE(qRed(PixelAt(before, 45, 45)), image);
    ChooseButtonLine(line);
    QComboBox* picker = FrmMain->ButtonIcon;
    QCOMPARE(picker->currentIndex(), image);
    Click(picker, Qt::LeftButton, picker->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(picker->view()->isVisible(), HangBoundMs);
    const QModelIndex entry = picker->model()->index(picked, 0);
    picker->view()->scrollTo(entry);
    Click(picker->view()->viewport(), Qt::LeftButton, picker->view()->visualRect(entry).center());
    QTRY_VERIFY_WITH_TIMEOUT(!picker->view()->isVisible(), HangBoundMs);

    QCOMPARE(+ButtonRecord(line).ImageIndex, picked);
    QCOMPARE(FrmMain->Label6->text(), QString::number(picked));
    QCOMPARE(Entry(FrmMain->ButtonListView, line + 1).data(TMenuListModel::ImageIndexRole).toInt(), picked);
    QCOMPARE(qRed(PixelAt(FrmMain->PageButtonsAmer->Picture(), 45, 45)), picked);
    ClickItem(FrmMain->ButtonList, line);
    Keys(QKeySequence::Undo);
    QCOMPARE(+ButtonRecord(line).ImageIndex, image);
    QCOMPARE(picker->currentIndex(), image);
    QCOMPARE(FrmMain->PageButtonsAmer->Picture(), before);
  }

  // TechReq and NextPage are edited in their labels' place, begun by a
  // double click or by F2 on the label that has the focus: the label gives
  // way to its editor until Enter keeps the value (one step) or Escape
  // gives it up.
  void fieldsAreEditedInTheirLabelsPlace_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("byF2");
    QTest::addColumn<QString>("typed");  // into the editor, after its text is chosen
    QTest::addColumn<int>("downs");      // Down keys pressed in the editor
    QTest::addColumn<bool>("enter");     // else Escape
    QTest::addColumn<QString>("shown");  // the label's text after
    QTest::newRow("TechReq, typed") << "Label4" << false << "4711" << 0 << true << "4711";
    QTest::newRow("TechReq, F2, up by one") << "Label4" << true << QString() << -1 << true << "1";
    QTest::newRow("TechReq, the most") << "Label4" << false << "65535" << 0 << true << "65535";
    QTest::newRow("TechReq, given up") << "Label4" << false << "12" << 0 << false << "0";
    QTest::newRow("NextPage, the third page") << "Label8" << false << QString() << 3 << true << "Next: 3";
    QTest::newRow("NextPage, F2, given up") << "Label8" << true << QString() << 2 << false << "Next: 0";
  }

  void fieldsAreEditedInTheirLabelsPlace() {
    QFETCH(QString, label);
    QFETCH(bool, byF2);
    QFETCH(QString, typed);
    QFETCH(int, downs);
    QFETCH(bool, enter);
    QFETCH(QString, shown);
    MakeGame();
    Start();
    Activate();
    const int line = ChooseCrawl();
    const std::string before = StoreBytes();
    auto* field = FrmMain->findChild<TFieldLabel*>(label);
    QVERIFY(field && field->isVisible());
    if (byF2) {
      // Tab goes from the list to the fields, the labels among them.
      for (int i = 0; i < 6 && QApplication::focusWidget() != field; ++i) Key(Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), field);
      Key(Qt::Key_F2);
    } else {
      QTest::mouseDClick(FrmMain->windowHandle(), Qt::LeftButton, {}, InWindow(field, QPoint(3, 3)));
    }
    QVERIFY(field->Editing());
    QVERIFY(!field->isVisible());
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->pos(), field->pos());
    if (!typed.isEmpty()) {
      Key(Qt::Key_A, Qt::ControlModifier);
      Type(typed);
    }
    for (int i = 0; i < std::abs(downs); ++i) Key(downs > 0 ? Qt::Key_Down : Qt::Key_Up);
    QVERIFY(StoreBytes() == before);  // nothing kept while editing
    Key(enter ? Qt::Key_Return : Qt::Key_Escape);
    QVERIFY(!field->Editing());
    QVERIFY(field->isVisible() && !editor->isVisible());
    QCOMPARE(field->text(), shown);
    if (!enter) {
      QVERIFY(StoreBytes() == before);
      QCOMPARE(Caption(), ' ' + Title());
      return;
    }
    const TCommButton& b = ButtonRecord(line);
    QCOMPARE(label == "Label4" ? int{b.TechReq} : int{b.NextPage}, shown.section(' ', -1).toInt());
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == before);
    QCOMPARE(field->text(), label == "Label4" ? QStringLiteral("0") : QStringLiteral("Next: 0"));
  }

  // The page list's menu, by a right click on a line or the Menu key on the
  // list: the page box renames the page (a name refused keeps the box open
  // with its reason) and sets its parent, whose icons the previews then
  // show beneath; each is one step.
  void pageMenuRenamesAndSetsTheParent() {
    MakeGame();
    Start();
    Activate();
    ChoosePage(QStringLiteral("Soldier"));
    const int soldier = CurrentRow(FrmMain->PageList), human = RowOf(FrmMain->PageList, QStringLiteral("Human"));
    const std::string start = StoreBytes();
    const QImage alone = FrmMain->PageButtonsAmer->Picture();

    const QString refusedName = QStringLiteral("Soldier \u4E00");
    QString refused;
    {
      const Answers given({AnswerPageBox(&refusedName, -1, &refused)});
      RightClickLine(FrmMain->PageList, soldier);
      ChooseFromMenu(QStringLiteral("&Rename\u2026"));
      QTRY_COMPARE_WITH_TIMEOUT(given.Given(), 1u, HangBoundMs);
    }
    QCOMPARE(refused, QStringLiteral("Not renamed: \u201C\u4E00\u201D is not a Windows-1252 character."));
    QVERIFY(StoreBytes() == start);

    const QString name = QStringLiteral("Soldat \u00C9lite");
    {
      const Answers given({AnswerPageBox(&name, -1)});
      Activate();         // back from the box
      Key(Qt::Key_Menu);  // the list has the focus
      ChooseFromMenu(QStringLiteral("&Rename\u2026"));
      QTRY_COMPARE_WITH_TIMEOUT(given.Given(), 1u, HangBoundMs);
    }
    QCOMPARE(Name(CommButtonMenu->Pages(soldier).Name), std::string("Soldat \xC9lite"));
    QCOMPARE(Text(FrmMain->PageList, soldier), name);
    const std::string renamed = StoreBytes();

    {
      const Answers given({AnswerPageBox(nullptr, 0)});  // no parent
      RightClickLine(FrmMain->PageList, soldier);
      ChooseFromMenu(QStringLiteral("Set the &parent\u2026"));
      QTRY_COMPARE_WITH_TIMEOUT(given.Given(), 1u, HangBoundMs);
    }
    QCOMPARE(+CommButtonMenu->Pages(soldier).Parent, 0);
    QCOMPARE(Name(CommButtonMenu->Pages(soldier).Name), std::string("Soldat \xC9lite"));
    QVERIFY(FrmMain->PageButtonsAmer->Picture() != alone);  // the parent's icons gone
    {
      const Answers given({AnswerPageBox(nullptr, human + 1)});
      RightClickLine(FrmMain->PageList, soldier);
      ChooseFromMenu(QStringLiteral("Set the &parent\u2026"));
      QTRY_COMPARE_WITH_TIMEOUT(given.Given(), 1u, HangBoundMs);
    }
    QCOMPARE(FrmMain->PageButtonsAmer->Picture(), alone);
    QVERIFY(StoreBytes() == renamed);  // Human is its parent in the default menu

    Activate();  // back from the box
    Keys(QKeySequence::Undo);
    QCOMPARE(+CommButtonMenu->Pages(soldier).Parent, 0);
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == renamed);
    Keys(QKeySequence::Undo);
    QVERIFY(StoreBytes() == start);
    QCOMPARE(Text(FrmMain->PageList, soldier), QStringLiteral("Soldier"));
  }

  // "New page" appends an empty page with the Id one above the highest and
  // shows it; "New button" appends a copy of the button of its line and
  // chooses it. The lists and the NextPage editor have them at once; an
  // undo takes each away again, a redo brings it back, and Ctrl+S saves
  // them.
  void newRecordsAreAppended() {
    MakeGame();
    Start();
    Activate();
    const int pages = Count(FrmMain->PageList), buttons = Count(FrmMain->ButtonList);
    int highest = 0;
    for (int p = 0; p < pages; ++p) highest = std::max<int>(highest, CommButtonMenu->Pages(p).Id);
    const std::string start = StoreBytes();

    RightClickLine(FrmMain->PageList, 3);
    ChooseFromMenu(QStringLiteral("&New page"));
    QCOMPARE(Count(FrmMain->PageList), pages + 1);
    QCOMPARE(CurrentRow(FrmMain->PageList), pages);
    QCOMPARE(Text(FrmMain->PageList, pages), QStringLiteral("New page"));
    QCOMPARE(FrmMain->Label7->text(), QStringLiteral("ID: ") + QString::number(highest + 1));
    const TCommPage& added = CommButtonMenu->Pages(pages);
    QCOMPARE(+added.Parent, 0);
    for (int v = 0; v < VariantCount; ++v)
      for (int c = 0; c < CellCount; ++c) QVERIFY(added.Cells[v][c][0] == 0 && added.Cells[v][c][1] == 0);

    const int crawl = ChooseCrawl();
    Key(Qt::Key_Menu);
    ChooseFromMenu(QStringLiteral("&New button, a copy of this one"));
    QCOMPARE(Count(FrmMain->ButtonList), buttons + 1);
    QCOMPARE(Count(FrmMain->ButtonListView), buttons + 2);
    QCOMPARE(CurrentRow(FrmMain->ButtonList), buttons);
    QCOMPARE(Text(FrmMain->ButtonList, buttons), QString::number(buttons) + QStringLiteral(" Crawl"));
    QVERIFY(std::memcmp(&ButtonRecord(buttons), &ButtonRecord(crawl), sizeof(TCommButton)) == 0);
    QCOMPARE(FrmMain->ButtonName->text(), QStringLiteral("Crawl"));
    const std::string both = StoreBytes();

    // The new page among the pages that NextPage can open.
    QTest::mouseDClick(FrmMain->windowHandle(), Qt::LeftButton, {}, InWindow(FrmMain->Label8, QPoint(3, 3)));
    auto* choices = qobject_cast<QComboBox*>(QApplication::focusWidget());
    QVERIFY(choices);
    QCOMPARE(choices->count(), pages + 2);
    QCOMPARE(choices->itemText(pages + 1), QString::number(pages + 1) + QStringLiteral(" New page"));
    Key(Qt::Key_Escape);

    Keys(QKeySequence::Undo);
    QCOMPARE(Count(FrmMain->ButtonList), buttons);
    QCOMPARE(Count(FrmMain->ButtonListView), buttons + 1);
    QCOMPARE(CurrentRow(FrmMain->ButtonList), buttons - 1);
    Keys(QKeySequence::Undo);
    QCOMPARE(Count(FrmMain->PageList), pages);
    QVERIFY(StoreBytes() == start);
    Keys(QKeySequence::Redo);
    Keys(QKeySequence::Redo);
    QVERIFY(StoreBytes() == both);
    QCOMPARE(CurrentRow(FrmMain->ButtonList), buttons);
    Keys(QKeySequence::Save);
    QVERIFY(test::ReadFile(MenuFile()) == both);
    QCOMPARE(test::ReadFile(MenuFile()).substr(0, 8), test::Header(pages + 1, buttons + 1));
  }

  // The panels follow record edits: the problems panel checks the menu
  // again when a new button makes a cell's number name a button (and when
  // an undo takes it away again); the find bar finds a button by the name
  // it was given, and no longer by the one it lost.
  void panelsFollowRecordEdits() {
    MakeGame();
    Start();
    const int buttons = CommButtonMenu->ButtonCount();
    TCommPage& first = CommButtonMenu->Pages(0);
    first.Cells[0][8][1] = static_cast<std::int16_t>(buttons + 1);    // no such button, yet
    CommButtonMenu->Buttons(Line(QStringLiteral("Crawl"))).Half = 1;  // its copy may stand there
    Activate();
    Key(Qt::Key_F8);
    TSidePanel* problems = FrmMain->ProblemsPanel;
    const auto status = [problems] { return problems->Status()->text(); };
    QTRY_VERIFY_WITH_TIMEOUT(!status().startsWith(QStringLiteral("Checking")), HangBoundMs);
    const QString before = status();
    const int lines = problems->List()->model()->rowCount();
    QVERIFY(lines >= 1);

    const int crawl = ChooseCrawl();
    Key(Qt::Key_Menu);
    ChooseFromMenu(QStringLiteral("&New button, a copy of this one"));
    QTRY_VERIFY_WITH_TIMEOUT(!status().startsWith(QStringLiteral("Checking")), HangBoundMs);
    QCOMPARE(problems->List()->model()->rowCount(), lines - 1);
    Keys(QKeySequence::Undo);
    QTRY_VERIFY_WITH_TIMEOUT(!status().startsWith(QStringLiteral("Checking")), HangBoundMs);
    QCOMPARE(status(), before);

    Keys(QKeySequence::Find);
    Type(QStringLiteral("Grenadier"));
    QCOMPARE(FrmMain->FindBar->Status()->text(), QStringLiteral("no hit"));
    ChooseButtonLine(crawl);
    Click(FrmMain->ButtonName, Qt::LeftButton, QPoint(5, 5));
    Key(Qt::Key_A, Qt::ControlModifier);
    Type(QStringLiteral("Grenadier"));
    Key(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(FrmMain->FindBar->Status()->text(),
                              QStringLiteral("button %1: 1 of 1 hit").arg(crawl + 1), HangBoundMs);
    ClickItem(FrmMain->ButtonList, crawl);
    Keys(QKeySequence::Undo);
    QTRY_COMPARE_WITH_TIMEOUT(FrmMain->FindBar->Status()->text(), QStringLiteral("no hit"), HangBoundMs);
  }

  // A read-only run offers none of it: the name cannot be typed, the picker
  // is not open to a pick, the labels start no editor, the button lines
  // open no menu, and the page list's menu only its questions.
  void readOnlyRunOffersNoEdits() {
    MakeGame();
    const TFileLock other(MenuFile());
    const Answers given({Choose(QStringLiteral("OK"))});
    Start();
    Activate();
    ChooseCrawl();
    QVERIFY(FrmMain->ButtonName->isReadOnly());
    QVERIFY(!FrmMain->ButtonIcon->isEnabled());
    for (TFieldLabel* field : {FrmMain->Label4, FrmMain->Label8}) {
      QTest::mouseDClick(FrmMain->windowHandle(), Qt::LeftButton, {}, InWindow(field, QPoint(3, 3)));
      QVERIFY(!field->Editing());
      QCOMPARE(field->focusPolicy(), Qt::NoFocus);
    }
    Key(Qt::Key_Menu);
    QVERIFY(!QApplication::activePopupWidget());
    RightClickLine(FrmMain->ButtonList, 3);
    QVERIFY(!QApplication::activePopupWidget());
    FrmMain->PageControl1->setCurrentWidget(FrmMain->TabSheet1);
    RightClickLine(FrmMain->PageList, 3);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu*>(QApplication::activePopupWidget()), HangBoundMs);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QStringList offered;
    for (QAction* action : menu->actions())
      if (action->isVisible() && !action->isSeparator()) offered.append(action->text());
    menu->close();
    QCOMPARE(offered, QStringList({QStringLiteral("What opens %1?").arg(Text(FrmMain->PageList, 3)),
                                   QStringLiteral("Restore the default page")}));
  }
};

static const test::TWindowSuite<TestWindowRecords> Suite;

#include "window_records_test.moc"
