// What the Qt Test classes of the window share: the fixture that makes a
// game folder for each test and starts the window in it, the lists and the
// mouse driven as a user drives them, the answers to the boxes that a test
// meets on its way, and the list of the classes that main runs.
#pragma once

#include <QColor>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QtPath.h"
#include "TestSupport.h"

class QAbstractItemView;
class TCommButtonMenu;

namespace test {

// Loads a store of pages and of buttons that bear the given names, in
// order; button i has the image index i + 7.
void LoadNamed(TCommButtonMenu& store, const QByteArrayList& pageNames, const QByteArrayList& buttonNames);

// The base of every class of the window's tests: a game folder of its own
// for each test, the window started in it and ended after it.
class TWindowTest : public QObject {
  Q_OBJECT

 public:
  // How long a wait goes on before the test takes it for a hang. Every wait
  // is for something the test can see (a window exposed, a tooltip shown, a
  // box answered), never for a time: this only bounds a hang, far beyond
  // what the slowest run on a busy machine takes.
  static constexpr int HangBoundMs = 5 * 60 * 1000;

 protected:
  static constexpr int Bands = 20;  // icons per sheet column; 40 images per sheet

  // The colour of image index k on the sheet of a faction: every image is a
  // solid tile whose red is its index and whose green names the faction.
  static QColor TileColour(int k, int faction) { return QColor(k, 40 + 60 * faction, 200); }
  static void WriteSheet(const fs::path& file, int faction);

  static std::string StoreBytes();

  // The lists' entries, as their models give them.
  static QModelIndex Entry(const QAbstractItemView* list, int row);
  static QString Text(const QAbstractItemView* list, int row) { return Entry(list, row).data().toString(); }
  static int Count(const QAbstractItemView* list);
  static int CurrentRow(const QAbstractItemView* list);
  static qsizetype SelectedCount(const QAbstractItemView* list);
  static void SetCurrentRow(QAbstractItemView* list, int row);
  static int RowOf(const QAbstractItemView* list, const QString& text);

  static QRgb PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y); }

  // The mouse as Qt delivers it: presses and releases go to the top-level
  // window at window coordinates, and Qt's dispatch finds the widget that
  // gets them. Positions are given in a widget's own pixels.
  static QPoint InWindow(const QWidget* widget, QPoint at) { return widget->mapTo(widget->window(), at); }
  static void Press(const QWidget* widget, Qt::MouseButton button, QPoint at);
  static void Release(const QWidget* widget, Qt::MouseButton button, QPoint at);
  static void Click(const QWidget* widget, Qt::MouseButton button, QPoint at);

  // What a test saw of a message box.
  struct BoxSeen {
    QString title, text, informative, defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;         // those shown, sorted
    bool overTheWindow = false;  // the main window still shown under it
  };

  // One answer to a modal box or dialog.
  using Answer = std::function<void(QWidget& modal)>;

  // Answers, in order, the modal boxes and dialogs that open while the test
  // goes on into a modal loop: one answer each.
  class Answers {
   public:
    explicit Answers(std::vector<Answer> answers);
    std::size_t Given() const { return FNext; }

   private:
    QTimer FPoll;
    QPointer<QWidget> FLast;
    std::vector<Answer> FAnswers;
    std::size_t FNext = 0;
  };

  // What a message box shows.
  static BoxSeen Read(const QMessageBox& box);
  // Reads the message box into seen and clicks its button with that text.
  static Answer Choose(const QString& button, BoxSeen* seen = nullptr);
  // Reads the message box into seen and closes it with the Escape key.
  static Answer Escape(BoxSeen* seen);
  // Enters the path as the file name of a file dialog and clicks its button
  // that accepts it.
  static Answer EnterFileName(const fs::path& path);

  fs::path Dir() const { return PathOfQString(FGame->path()); }

  // A game folder with a layout list that places a few icons of the
  // "Human" and "Soldier" pages, and three icon sheets.
  void MakeGame(bool withSheets = true) { MakeGameIn(Dir(), withSheets); }
  static void MakeGameIn(const fs::path& dir, bool withSheets = true);

  void Start();

  // Chooses a line of a list or a thumbnail with a click of the mouse on it.
  static void ClickItem(QAbstractItemView* list, int row);
  static void ChoosePage(const QString& name);
  static void ChooseThumbnail(int position);
  // The "Buttons" tab brought to the front by a click on its tab.
  static void ShowButtonsTab();

  static int Button(const QString& name);

  // The program's title, from the version that the build gives the program
  // too: the captions of the window and of the error box.
  static QString Title() { return QStringLiteral("Tavrin v" TAVRIN_VERSION); }

  // The window's caption as the window system shows it: Qt's modified
  // marker "[*]" made "*" or nothing.
  static QString Caption();

  // The window made the active one, where keys and tooltips go.
  static void Activate();

  // A key sequence, and a key, pressed in the window.
  static void Keys(const QKeySequence& keys);
  static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
  // Text typed into the window that has the focus (the main window or a
  // box), a key for each character, any character.
  static void Type(const QString& text);

  // Holds each save at its start, on the save's thread, until `meanwhile`
  // has run in the window's loop: what a user does while a save runs.
  static void DuringEachSave(std::function<void()> meanwhile);

  fs::path MenuFile() const { return Dir() / "interface" / "CommButtons.dat"; }
  fs::path Journal() const;

  // Starts, and chooses the page "Human" and the thumbnail "Crawl", the
  // button that the tests of the previews place.
  void StartPlacing();

 protected slots:
  void init();
  void cleanup();

 private:
  std::unique_ptr<QTemporaryDir> FGame;
};

// The classes of the window's tests, each made and run with QTest::qExec
// by main.
using TWindowSuiteMaker = std::unique_ptr<QObject> (*)();
inline std::vector<TWindowSuiteMaker>& WindowSuites() {
  static std::vector<TWindowSuiteMaker> suites;
  return suites;
}

// A static object of this type in the file of a class adds the class to
// WindowSuites; the classes run in the order in which their files are
// linked.
template <class TSuite>
struct TWindowSuite {
  TWindowSuite() {
    WindowSuites().push_back([]() -> std::unique_ptr<QObject> { return std::make_unique<TSuite>(); });
  }
};

}  // namespace test
