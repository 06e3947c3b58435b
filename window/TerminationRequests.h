// The requests from outside to end the program, caught from its very start
// so that one that comes while the start-up reads its files is not lost: on
// Linux SIGTERM, SIGINT and SIGHUP; on Windows Ctrl+C, Ctrl+Break and the
// closing of its console. Each makes the interruption request
// (Interruption.h) at once, which stops the start-up's readers, and ends the
// message loop in the loop's own thread once the application runs; the
// program then saves on its way out. Each system has its own file
// (posix/TerminationRequests.cpp, windows/TerminationRequests.cpp).
#pragma once

class QCoreApplication;

class TTerminationRequests {
 public:
  // Installs the handlers; call it before anything else.
  static void Catch();
  // From now on a request, also one made before, ends app's message loop.
  static void Deliver(QCoreApplication* app);
};
