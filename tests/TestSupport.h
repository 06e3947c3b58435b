// Helpers shared by the tests: temporary folders, files, the program-wide
// layout state, streams of generated text and of reads that fail, and running
// a piece of a test in a forked child (for limits and privileges that must
// not touch the test process).
#pragma once

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ios>
#include <iterator>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "Ident.h"

namespace test {

namespace fs = std::filesystem;

// A fresh folder in base (the system's temporary folder unless given),
// removed with its contents at the end of the test or benchmark. Its mode is
// 0755 so that an unprivileged child can reach what lies in it.
class TempDir {
 public:
  explicit TempDir(const fs::path& base = fs::temp_directory_path()) {
    std::string pattern = (base / "tavrin-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    fs::permissions(path_, fs::perms(0755));
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    // Give back every right first: a test may have taken some away.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
      if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }
  fs::path operator/(const fs::path& name) const { return path_ / name; }

 private:
  fs::path path_;
};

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

// A stream buffer that serves pieces of text, each repeated many times,
// without holding more than one buffer of it.
class GeneratedBuf : public std::streambuf {
 public:
  struct Piece {
    std::string text;
    std::uint64_t times;
  };
  explicit GeneratedBuf(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}

 protected:
  int_type underflow() override {
    std::size_t filled = 0;
    while (filled < sizeof buffer_ && piece_ < pieces_.size()) {
      const Piece& piece = pieces_[piece_];
      const std::uint64_t total = piece.text.size() * piece.times;
      if (offset_ == total) {
        ++piece_;
        offset_ = 0;
        continue;
      }
      const std::size_t at = static_cast<std::size_t>(offset_ % piece.text.size());
      std::size_t n = std::min<std::uint64_t>(sizeof buffer_ - filled, total - offset_);
      if (piece.text.size() == 1) {
        std::memset(buffer_ + filled, piece.text[0], n);
      } else {
        n = std::min(n, piece.text.size() - at);
        std::memcpy(buffer_ + filled, piece.text.data() + at, n);
      }
      filled += n;
      offset_ += n;
    }
    if (filled == 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + filled);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  std::vector<Piece> pieces_;
  std::size_t piece_ = 0;
  std::uint64_t offset_ = 0;
  char buffer_[1 << 16];
};

// A stream buffer whose reads fail after the given bytes, as a disk that
// cannot be read.
class FailingBuf : public std::streambuf {
 public:
  explicit FailingBuf(std::string bytes) : bytes_(std::move(bytes)) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("read failed"); }

 private:
  std::string bytes_;
};

// Writes the file, making its folder first when it is missing.
inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in a folder, sorted, to see that a save left nothing behind.
inline std::string Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string all;
  for (const std::string& name : names) all += name + ";";
  return all;
}

// The program-wide layout state as at start: the list not yet read, every
// placement field at its start value.
inline void ResetLayout() {
  LayoutLoaded = false;
  ClearButtonLayout();
}

// The message of the exception that fn throws, or "" when it throws none.
template <class Fn>
std::string ErrorText(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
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

// What a program run to its end left.
struct TRun {
  int Status;  // the exit status, -1 when the program did not exit
  std::string Out, Err;
};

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
