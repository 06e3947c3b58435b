// Times one run of a windowed program from outside, through the X server:
// from just before the process starts to the mapping of its first top-level
// window, then from there to its exit after SIGTERM. Prints one line:
//
//   <ms to window shown> <ms to exit> <peak resident memory in KiB> <CPU ms>
//
// The CPU time (user and system, the whole run) blurs less than the clock
// times when other work shares the machine.
// The display must have no window manager (Xvfb as xvfb-run starts it), so
// that the program's own window is mapped as a child of the root window.
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace {

constexpr double TimeoutMs = 60'000;

double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

[[noreturn]] void Fail(const char* message) {
  std::fprintf(stderr, "window_timer: %s\n", message);
  std::exit(1);
}

// Waits for the first top-level window that a program (not the window
// manager's machinery) maps: a MapNotify on the root of a window that is
// not override-redirect. False when the child ends first or time runs out.
bool WaitForMap(Display* display, pid_t child, double start) {
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect) return true;
    }
    siginfo_t ended{};
    if (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0 ||
        NowMs() - start > TimeoutMs)
      return false;
    pollfd x{ConnectionNumber(display), POLLIN, 0};
    poll(&x, 1, 10);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Fail("usage: window_timer PROGRAM [ARGUMENT...]");
  // A connection is now and then refused right after another has closed;
  // the clock has not started yet, so asking again costs the figures
  // nothing.
  Display* display = XOpenDisplay(nullptr);
  for (int attempt = 1; !display && attempt < 20; ++attempt) {
    usleep(100'000);
    display = XOpenDisplay(nullptr);
  }
  if (!display) Fail("cannot open the display");
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  const double start = NowMs();
  pid_t child;
  if (posix_spawn(&child, argv[1], nullptr, nullptr, argv + 1, environ) != 0) Fail("cannot start the program");
  const bool shown = WaitForMap(display, child, start);
  const double shownAt = NowMs();
  kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const double endedAt = NowMs();
  if (!shown) Fail("the program ended or hung before showing a window");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("the program did not end in order on SIGTERM");

  const double cpuMs = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  std::printf("%.1f %.1f %ld %.1f\n", shownAt - start, endedAt - start, usage.ru_maxrss, cpuMs);
  XCloseDisplay(display);
  return 0;
}
