#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <sstream>

#include "Application.h"
#include "CommPanelButtons.h"
#include "FileLock.h"
#include "FormMain.h"
#include "MenuBytes.h"
#include "MenuJournal.h"
#include "ProgramEntry.h"
#include "RecentFolders.h"
#include "WindowTestSupport.h"

namespace fs = std::filesystem;

// The menu file kept safe: the saves at the end and the save now when they
// fail or find the file changed, a second editor, no lock, a damaged file,
// the journal's edits offered at start, Ctrl+O to another game folder and
// its history, and the edits written at the end.
class TestWindowMenuFile : public test::TWindowTest {
  Q_OBJECT

 private:
  // An edit as a user makes it: "Crawl" into cell 0 of the American preview
  // of the page "Human".
  void PlaceCrawl() {
    ChoosePage(QStringLiteral("Human"));
    ChooseThumbnail(Button(QStringLiteral("Crawl")));
    Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(5, 5));
  }

  // After a save that found the menu file changed on disk: the file holds
  // the run's menu or theirs, and a copy beside it holds the run's when the
  // answer made one, named in the box told.
  void CheckWhereMineWent(const std::string& mine, const std::string& theirs, bool mineInTheFile, bool mineInACopy,
                          const BoxSeen& told) {
    QVERIFY(test::ReadFile(MenuFile()) == (mineInTheFile ? mine : theirs));
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(Dir() / "interface"))
      if (entry.path().filename().string().starts_with("CommButtons.mine-")) copies.push_back(entry.path());
    QCOMPARE(copies.size(), std::size_t{mineInACopy});
    if (mineInACopy) {
      QVERIFY(test::ReadFile(copies.front()) == mine);
      QCOMPARE(told.text, QStringLiteral("The menu was saved to %1.").arg(QStringOfPath(copies.front())));
    }
  }

 private slots:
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
    QCOMPARE(box.text, QStringLiteral("Cannot create file ") + QStringOfPath(menuFile) + '.');
    QCOMPARE(box.informative, QStringLiteral("Is a directory.\n\nYour edits are not saved yet."));
    QCOMPARE(box.buttons, QStringList({"Discard", "Retry", "Save a copy…"}));
    QCOMPARE(box.defaultButton, QStringLiteral("Retry"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.overTheWindow, "asked while the edits are still shown");
    QVERIFY(!edited.empty());
    if (choice == "Retry") QVERIFY(test::ReadFile(menuFile) == edited);
    if (choice == "Save a copy…") {
      QVERIFY(test::ReadFile(copy) == edited);
      QCOMPARE(told.text, QStringLiteral("The menu was saved to %1.").arg(QStringOfPath(copy)));
    }
    if (choice == "Discard") QCOMPARE(test::Listing(Dir()), std::string("interface;"));
    if (choice == "Escape") {
      std::vector<fs::path> kept;
      for (const auto& entry : fs::directory_iterator(Journal().parent_path()))
        if (entry.path().filename().string().starts_with("CommButtons-")) kept.push_back(entry.path());
      QCOMPARE(kept.size(), std::size_t{1});
      QVERIFY(test::ReadFile(kept.front()) == edited);
      QCOMPARE(told.text, QStringLiteral("The menu was saved to %1.").arg(QStringOfPath(kept[0])));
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
    QCOMPARE(box.text, QStringLiteral("Cannot create file ") + QStringOfPath(MenuFile()) + '.');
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
    QCOMPARE(Caption(), QStringLiteral("* ") + Title());
    QVERIFY(fs::exists(Journal()));
    fs::remove(MenuFile());
    cleanup();
    QVERIFY(test::ReadFile(MenuFile()) == edited);
  }

  // A save runs off the window's thread. Held at its start here, it leaves
  // the window live: keys move the thumbnail list, a progress box shows
  // after a moment, a click on a preview or Return on one edits nothing,
  // undo undoes nothing, and a close waits for the save; once it is let go, the file holds the
  // edit made before it, and the window then closes.
  void saveKeepsTheWindowLiveAndTakesNoEdits() {
    StartPlacing();
    Activate();
    Click(FrmMain->PageButtonsAmer, Qt::LeftButton, QPoint(5, 5));
    const std::string edited = StoreBytes();
    bool seenLive = false;
    // What the user does while the save is held.
    DuringEachSave([&] {
      const int thumbnail = CurrentRow(FrmMain->ButtonListView);
      Key(Qt::Key_Right);
      QCOMPARE(CurrentRow(FrmMain->ButtonListView), thumbnail + 1);
      Key(Qt::Key_Tab);
      QCOMPARE(FrmMain->focusWidget(), FrmMain->PageButtonsNature);
      Key(Qt::Key_Return);
      Key(Qt::Key_Backtab, Qt::ShiftModifier);
      QTRY_VERIFY_WITH_TIMEOUT(
          FrmMain->findChild<QProgressDialog*>() != nullptr && FrmMain->findChild<QProgressDialog*>()->isVisible(),
          HangBoundMs);
      Click(FrmMain->PageButtonsAmer, Qt::RightButton, QPoint(5, 5));
      Keys(QKeySequence::Undo);
      QVERIFY(StoreBytes() == edited);
      FrmMain->close();
      QVERIFY(FrmMain->isVisible());
      seenLive = true;
    });
    Keys(QKeySequence::Save);
    QVERIFY(seenLive);
    QVERIFY(test::ReadFile(MenuFile()) == edited);
    QTRY_VERIFY_WITH_TIMEOUT(!FrmMain->isVisible(), HangBoundMs);
    QVERIFY(FrmMain->findChild<QProgressDialog*>() == nullptr);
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
    CheckWhereMineWent(mine, theirs, mineInTheFile, mineInACopy, told);
    if (QTest::currentTestFailed()) return;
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
    QVERIFY2(
        box.text.contains(
            QStringLiteral("is being edited by another Tavrin (process %1)").arg(QCoreApplication::applicationPid())),
        qPrintable(box.text));
    QCOMPARE(Caption(), QStringLiteral(" (read-only) ") + Title());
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
    QCOMPARE(box.text, QStringLiteral("The menu file %1 cannot be locked.").arg(QStringOfPath(MenuFile())));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(Caption(), ' ' + Title());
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
                                  .arg(QStringOfPath(MenuFile())));
    QCOMPARE(Caption(), QStringLiteral(" (read-only) ") + Title());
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
    CheckWhereMineWent(mine, theirs, mineInTheFile, mineInACopy, told);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(Caption(), ' ' + Title());
    QVERIFY(!fs::exists(Journal()));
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
    const fs::path second = PathOfQString(secondDir.path()), broken = PathOfQString(brokenDir.path());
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
    QVERIFY(history.contains(QStringOfPath(Dir())));
    QVERIFY(test::ReadFile(MenuFile()) == firstEdited);
    QVERIFY(!fs::exists(Journal()));
    QVERIFY2(!fs::exists(Dir() / "interface" / "CommButtons.dat.lock"), "the first folder's lock is let go");
    QCOMPARE(InterfaceDir, second / "interface");
    QCOMPARE(Count(FrmMain->PageList), 0);
    QCOMPARE(Count(FrmMain->ButtonListView), 1);  // "None"
    QCOMPARE(Caption(), ' ' + Title());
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
    QCOMPARE(TRecentFolders::List().mid(0, 2), QStringList({QStringOfPath(Dir()), QStringOfPath(second)}));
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

static const test::TWindowSuite<TestWindowMenuFile> Suite;

#include "window_menu_file_test.moc"
