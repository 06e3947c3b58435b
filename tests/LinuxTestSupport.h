// Helpers of the tests that only Linux runs: running a piece of a test in a
// forked child (for limits and privileges that must not touch the test
// process), another program with its output read, and the limits and
// privileges themselves.
#pragma once

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace test {

// Caps the address space of this process at what it uses now plus `extra`
// bytes: an allocation beyond that fails. For forked children and death
// tests only.
inline void CapAddressSpace(rlim_t extra) {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  statm >> pages;
  const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + extra;
  const rlimit limit{cap, cap};
  ::setrlimit(RLIMIT_AS, &limit);
}

// Runs fn in a forked child and hands back the text it returns. When the
// child ends otherwise, the result says how: "signal N" or "exit N". An
// exception that leaves fn gives "uncaught: <message>".
inline std::string InChild(const std::function<std::string()>& fn) {
  int channel[2];
  if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(channel[0]);
    std::string result;
    try {
      result = fn();
    } catch (const std::exception& e) {
      result = std::string("uncaught: ") + e.what();
    }
    std::size_t done = 0;
    while (done < result.size()) {
      const ssize_t n = ::write(channel[1], result.data() + done, result.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string result;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(channel[0], chunk, sizeof chunk)) > 0) result.append(chunk, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "exit " + std::to_string(WEXITSTATUS(status));
  return result;
}

// Runs the program with the arguments, reading its standard output and
// error; `inChild` runs in the child before the program starts.
inline TRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::function<void()>& inChild = {}) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(err[0]);
    if (inChild) inChild();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  TRun run{-1, {}, {}};
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&run.Out, &run.Err};
  for (int open = 2; open > 0;) {
    ::poll(fds, 2, -1);
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[65536];
      const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        texts[i]->append(chunk, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  return run;
}

// In a child: gives up root for the user "nobody" (65534), so that file
// modes apply. Already unprivileged: nothing to do. False when it cannot.
inline bool DropPrivileges() {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0 && ::geteuid() == 65534;
}

inline bool CanDropPrivileges() {
  return InChild([] { return std::string(DropPrivileges() ? "yes" : "no"); }) == "yes";
}

// Whether a child without privileges is refused a file of mode 000; false
// where that cannot be arranged (then the case is skipped).
inline bool AccessCanBeRefused(const fs::path& file) {
  return InChild([&] {
           if (!DropPrivileges()) return std::string("no");
           return std::string(::access(file.c_str(), R_OK) != 0 ? "yes" : "no");
         }) == "yes";
}

// In a child: files may grow to at most `bytes`. With ignoreSignal a longer
// write fails with EFBIG; without it the process is killed by SIGXFSZ, as a
// process killed in the middle of a save.
inline void LimitFileSize(rlim_t bytes, bool ignoreSignal) {
  ::signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace test
