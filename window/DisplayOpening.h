// The display is opened inside the application object's constructor. When
// that fails (no DISPLAY, or one that cannot be reached), Qt ends the
// program with SIGABRT after a fatal message about its platform plugins that
// tells a user nothing he can act on. While a TDisplayOpening lives, Qt's
// messages are held back: a failure to open the display is told in one line
// instead, with the command that runs the editor under Xvfb, and ends the
// program with status 2 before anything is loaded or written. Done() passes
// the held messages on as they would have gone.
#pragma once

#include <string>

class TDisplayOpening {
 public:
  // program: the command that started the editor, for the advice.
  explicit TDisplayOpening(std::string program);
  TDisplayOpening(const TDisplayOpening&) = delete;
  TDisplayOpening& operator=(const TDisplayOpening&) = delete;
  ~TDisplayOpening() { Done(); }

  // The display is open: Qt's messages go out again, the held ones first.
  void Done();
};
