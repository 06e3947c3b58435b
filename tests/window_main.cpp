// The one executable of the window's tests: the platform and the folders
// that every class runs with, and each class run in turn. Test functions
// named on the command line go to the classes that have them.
#include <QDir>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

#include "Application.h"
#include "WindowTestSupport.h"

namespace {

// Whether an argument names a test function of the object: the function's
// name, with or without ":" and a data tag.
bool Names(const QObject& suite, const char* argument) {
  const QByteArray name = QByteArray(argument).split(':').first();
  return suite.metaObject()->indexOfMethod(name + "()") >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The tests' log and Qt's messages go to the standard streams, also where
  // Windows finds no console (a pipe under Wine), which would send them to
  // the debugger's output instead.
  qputenv("QT_FORCE_STDERR_LOGGING", "1");
  // The offscreen platform with one screen larger than the window (the
  // tests of a smaller one give their own with -platform). The file lies in
  // the current folder, named without one: the platform's arguments are
  // parted at colons, a drive's among them.
  QTemporaryFile screens(QStringLiteral("screens-XXXXXX.json"));
  if (!screens.open() ||
      screens.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1280, "height": 800}]})") < 0 ||
      !screens.flush())
    return 2;
  qputenv("QT_QPA_PLATFORM",
          "offscreen:configfile=" + QFile::encodeName(QDir::current().relativeFilePath(screens.fileName())));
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
  TApplication app(argc, argv);  // takes its own options, -platform among them, out of argv

  std::vector<std::unique_ptr<QObject>> suites;
  for (const test::TWindowSuiteMaker make : test::WindowSuites()) suites.push_back(make());
  int failed = 0;
  for (const auto& suite : suites) {
    // A class gets the arguments less the functions of the other classes,
    // and is left out when the command line names only functions of others.
    // A name that no class has goes to every class, which fails on it.
    std::vector<char*> args{argv[0]};
    bool ownNamed = false, othersNamed = false;
    for (int i = 1; i < argc; ++i) {
      const bool own = Names(*suite, argv[i]);
      const bool others =
          !own && std::any_of(suites.begin(), suites.end(), [&](const auto& other) { return Names(*other, argv[i]); });
      ownNamed |= own;
      othersNamed |= others;
      if (!others) args.push_back(argv[i]);
    }
    if (othersNamed && !ownNamed) continue;
    failed += QTest::qExec(suite.get(), static_cast<int>(args.size()), args.data());
  }
  return std::min(failed, 127);
}
