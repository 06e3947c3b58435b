/*
 * Swaps in a message handler that stores Qt's messages with copies of their context, and later
 * puts the old handler back and replays them in order. The state belongs to the whole program, so
 * one TDisplayOpening may live at a time.
 */
#include "DisplayOpening.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

struct THeldMessage {
  QtMsgType Type;
  std::string File, Function, Category;
  int Line;
  QString Text;
};

QtMessageHandler PreviousHandler = nullptr;  // set while messages are held
std::string Program;
std::vector<THeldMessage> Held;

// PreviousHandler is null once this has run, so the destructor after Done() does nothing. The old
// handler goes back first, or the replayed messages would be held again.
void PassOnHeld() {
  if (!PreviousHandler) return;
  qInstallMessageHandler(std::exchange(PreviousHandler, nullptr));
  for (const THeldMessage& m : std::exchange(Held, {}))
    qt_message_output(m.Type, QMessageLogContext(m.File.c_str(), m.Line, m.Function.c_str(), m.Category.c_str()),
                      m.Text);
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    Held.push_back({type, context.file ? context.file : "", context.function ? context.function : "",
                    context.category ? context.category : "", context.line, text});
    return;
  }
  if (text.contains(QLatin1String("platform plugin"))) {
    std::fprintf(stderr, "tavrin: cannot open a display; run it under Xvfb: xvfb-run -a %s\n", Program.c_str());
    // _Exit runs no destructors or exit handlers and need not flush streams, so the line is
    // flushed by hand.
    std::fflush(stderr);
    std::_Exit(2);
  }
  // Any other fatal message ends the program as Qt means it to, told after
  // the messages before it.
  PassOnHeld();
  qt_message_output(type, context, text);
}

}  // namespace

TDisplayOpening::TDisplayOpening(std::string program) {
  Program = std::move(program);
  PreviousHandler = qInstallMessageHandler(HoldMessage);
}

void TDisplayOpening::Done() { PassOnHeld(); }
