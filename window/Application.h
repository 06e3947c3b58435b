// The application object: the title, the one place where errors raised by
// the window's code are caught and shown, and the orderly end on a
// termination request (TerminationRequests.h) or at the end of the user's
// session (logoff, shutdown), which save as the end of a run does.
#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <utility>

class TApplication : public QApplication {
  Q_OBJECT

 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // The application title names the program on the taskbar and captions
  // the error box.
  void SetTitle(const QString& title) { setApplicationDisplayName(title); }
  QString Title() const { return applicationDisplayName(); }

  // True once a termination request or the session's end has asked the
  // program to end.
  bool TerminationRequested() const;

  // Shows the standard error box for an error that ended a handler, its
  // detail (EDetailedError) under the text, and writes both to standard
  // error.
  void ShowException(const std::exception& error) const;

  // Runs f; an error it raises is shown in the error box and the program
  // goes on. Every handler of the window is called through here. An
  // EInterrupted (Interruption.h) is no error and goes on to the caller.
  template <class F, class... Args>
  void Guarded(F&& f, Args&&... args) {
    try {
      std::forward<F>(f)(std::forward<Args>(args)...);
    } catch (const std::exception& error) {
      ShowException(error);
    }
  }

  // Wraps a member function of an object as a handler for a signal
  // connection, called through Guarded.
  template <class T, class... Args>
  auto Handler(T* object, void (T::*member)(Args...)) {
    return [this, object, member](Args... args) { Guarded([&] { (object->*member)(args...); }); };
  }
};

inline TApplication* Application() { return static_cast<TApplication*>(QCoreApplication::instance()); }

// The text of the error box: the message, with a full stop added when its
// last character sorts after the full stop.
QString ErrorBoxText(const QString& message);
