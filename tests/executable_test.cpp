// The built editor run as a user runs it: copied into a game folder of its
// own, started on the offscreen platform and ended by a signal; and the
// faults that a game folder can hold, or meet while the editor runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "CommPanelButtons.h"
#include "LinuxTestSupport.h"
#include "MenuBytes.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test::Header;
using test::Le32;
using test::Noise;

namespace {

// How long a wait goes on before the test takes it for a hang. Every wait of
// these tests is for something it can see (a file read, a window shown, a
// line on standard error), never for a time: this only bounds a hang, far
// beyond what the slowest run on a busy machine takes.
constexpr std::chrono::minutes HangBound{5};

// True once the process has its own handler for the signal.
bool Catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
  return false;
}

// True once the child has ended; it is left to be waited for.
bool Ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

// True while the main thread of the process sleeps in poll: a message loop
// (the window's, or a box's) waits for events. On the offscreen platform the
// start-up never waits in poll, so this tells that it is over and its window
// or its box is up. (On an X display the toolkit waits for the server in
// poll while it starts: there the window itself is looked for.) Reading
// where a thread waits takes the right to trace it: a test that may not
// trace the editor fails at once.
bool WaitsInALoop(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/syscall";
  std::ifstream file(path);
  std::string first;  // the number of the system call, or "running"
  if (!(file >> first)) {
    if (Ended(pid)) return false;
    throw std::runtime_error("cannot read " + path + " (the test may not trace the editor)");
  }
  if (first == "running") return false;
  const long number = std::stol(first);
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

// How far the process has read the file, through the descriptor it has
// open on it; 0 when it has none.
std::uintmax_t ReadOffset(pid_t pid, const fs::path& file) {
  const fs::path process = "/proc/" + std::to_string(pid), target = fs::canonical(file);
  std::error_code error, closed;
  for (auto fd = fs::directory_iterator(process / "fd", error); !error && fd != fs::directory_iterator();
       fd.increment(error)) {
    if (fs::read_symlink(fd->path(), closed) != target) continue;
    std::ifstream info(process / "fdinfo" / fd->path().filename());
    for (std::string field; info >> field;)
      if (field == "pos:" && info >> field) return std::stoull(field);
  }
  return 0;
}

// The events on the entries of a folder, from its construction on.
class FolderWatch {
 public:
  FolderWatch(const fs::path& folder, std::uint32_t mask) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), mask) < 0)
      throw std::runtime_error("cannot watch " + folder.string());
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  ~FolderWatch() { close(fd_); }

  // Waits for the next event of the mask on an entry whose name starts with
  // prefix, passing over other events; false when none comes within the
  // hang bound.
  bool Next(std::uint32_t mask, const std::string& prefix) {
    for (const auto until = Clock::now() + HangBound;;) {
      while (pending_.size() >= sizeof(inotify_event)) {
        inotify_event event;
        std::memcpy(&event, pending_.data(), sizeof event);
        const std::string name(pending_.c_str() + sizeof event);  // padded with zero bytes
        pending_.erase(0, sizeof event + event.len);
        if ((event.mask & mask) != 0 && name.rfind(prefix, 0) == 0) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  std::string pending_;
};

// Watches for the end of the start-up's reading, of the game folder whose
// interface folder it is given: its last files are the menu file (without
// one, the layout list) and the Russian icon sheet, read side by side. A
// signal that comes while the start-up still reads stops it, and then
// nothing is saved. Make it just before the start: the test's own reading
// of the menu file would count too.
class StartUpWatch {
 public:
  explicit StartUpWatch(const fs::path& interface)
      : menuFile_(fs::is_regular_file(interface / "CommButtons.dat") ? "CommButtons.dat" : "Buttons.txt"),
        menu_(interface, IN_CLOSE_NOWRITE),
        sheets_(interface / "SGUI" / "Rus", IN_CLOSE_NOWRITE) {}

  bool Await() { return menu_.Next(IN_CLOSE_NOWRITE, menuFile_) && sheets_.Next(IN_CLOSE_NOWRITE, "buttons.png"); }

 private:
  std::string menuFile_;
  FolderWatch menu_, sheets_;
};

template <class Record>
std::string Bytes(const Record& record) {
  return {reinterpret_cast<const char*>(&record), sizeof record};
}

// The demo game's interface folder as the build made it: its layout list
// and icon sheets, and nothing that a run of the demo left there (its menu
// file, the lock of an editor open on it).
void CopyDemoInterface(const fs::path& to) {
  const fs::path from = fs::path(DEMO_DIR) / "interface";
  fs::create_directories(to);
  fs::copy_file(from / "Buttons.txt", to / "Buttons.txt");
  fs::copy(from / "SGUI", to / "SGUI", fs::copy_options::recursive);
}

// The default menu built from the demo layout list.
std::string DefaultMenu() { return test::DefaultMenu(fs::path(DEMO_DIR) / "interface" / "Buttons.txt"); }

// In a child: /proc hidden under an empty folder, in a mount namespace of
// its own, as in a container or a chroot without it. False when the system
// does not allow it.
bool HideProc() {
  return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
}

// Every field has an initializer, so that a case may name only the fields
// it sets.
struct Options {
  bool unprivileged = false;             // run as the user "nobody"
  rlim_t fileSizeLimit = RLIM_INFINITY;  // what a full disk leaves room for
  bool hideProc = false;                 // run without /proc
  const char* argv0 = nullptr;           // the path it is started as; null: the program's path
  std::string program{};                 // the program run; empty: the copy in the game folder
  std::vector<std::string> args{};       // its arguments
  const char* display = nullptr;         // the X display to run on ("" for none); the offscreen platform when null
  rlim_t addressSpaceLimit = RLIM_INFINITY;
  rlim_t openFilesSoft = RLIM_INFINITY, openFilesHard = RLIM_INFINITY;  // ulimit -Sn, -Hn; unchanged when infinite
  std::vector<std::string> env{};                                       // variables set for it ("NAME=value")
};

// An X server of the test's own (Xvfb), on which the test clicks through
// xdotool as a user would, and which it can kill.
class XServer {
 public:
  XServer() {
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      // Xvfb writes the number of the display it took to descriptor 3.
      const int null = open("/dev/null", O_WRONLY);
      if (dup2(channel[1], 3) < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0) _exit(126);
      // -noreset: by default the server starts itself again whenever its
      // last client leaves (each xdotool run), and refuses the clients that
      // come meanwhile.
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset", nullptr);
      _exit(127);
    }
    close(channel[1]);
    std::string number;
    for (char c; number.find('\n') == std::string::npos;) {
      pollfd ready{channel[0], POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(HangBound).count())) <= 0 ||
          read(channel[0], &c, 1) != 1)
        break;
      number += c;
    }
    close(channel[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    display_ = ":" + number.substr(0, number.find('\n'));
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer() { Kill(SIGTERM); }

  const char* Display() const { return display_.c_str(); }
  void Kill(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  // Runs xdotool on this display, within the hang bound; its standard
  // output.
  std::string XDo(const std::string& arguments) const {
    const std::string bound = std::to_string(std::chrono::seconds(HangBound).count());
    FILE* run = popen(("DISPLAY=" + display_ + " timeout " + bound + " xdotool " + arguments).c_str(), "r");
    if (!run) return {};
    std::string output;
    for (char chunk[256]; std::fgets(chunk, sizeof chunk, run);) output += chunk;
    pclose(run);
    return output;
  }
  // The first window of the editor pid whose name matches the regular
  // expression, once it shows one; empty after the hang bound. A search
  // fails when a window goes away under it (a box closing): it is tried
  // again. Without --all, xdotool takes a window matching either condition.
  std::string WindowOf(pid_t pid, const std::string& name = "Tavrin") const {
    for (const auto until = Clock::now() + HangBound; Clock::now() < until; std::this_thread::sleep_for(20ms)) {
      const std::string found =
          XDo("search --all --onlyvisible --pid " + std::to_string(pid) + " --name '" + name + "'");
      if (!found.empty()) return found.substr(0, found.find('\n'));
    }
    return {};
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The menu's bytes with the edits made in them.
std::string WithEdits(const std::string& menu, const std::vector<TCellEdit>& edits) {
  TCommButtonMenu store;
  std::istringstream in(menu);
  store.LoadFromStream(in);
  for (const TCellEdit& e : edits)
    store.Pages(e.Page).Cells[e.Variant][e.Cell][e.Slot] = static_cast<std::int16_t>(e.Button);
  return test::Save(store);
}

class Executable : public ::testing::Test {
 protected:
  void SetUp() override {
    CopyDemoInterface(Interface());
    fs::copy_file(TAVRIN_EXE, game_ / "tavrin");
    // The user's state folder, for the journal and recovery files, lies
    // here; the unprivileged runs may write it too.
    fs::permissions(state_.Path(), fs::perms::all);
    setenv("XDG_STATE_HOME", state_.Path().c_str(), 1);
    // And its settings (the folders opened last), and its cache.
    setenv("XDG_CONFIG_HOME", (state_ / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", CacheHome().c_str(), 1);
  }
  // An editor that a failed check left running is ended.
  void TearDown() override {
    while (!pipes_.empty()) Wait(pipes_.begin()->first, 0s);
  }

  fs::path Interface() const { return game_ / "interface"; }
  fs::path CacheHome() const { return state_ / "cache"; }
  fs::path MenuFile() const { return Interface() / "CommButtons.dat"; }
  fs::path Journal() const { return TMenuJournal::PathFor(MenuFile().string()); }
  // What the editor last waited for wrote to its standard error.
  const std::string& Errors() const { return errors_; }

  // The edits in the journal.
  std::vector<TCellEdit> Journalled() const {
    const auto journal = fs::exists(Journal()) ? ReadMenuJournal(test::ReadFile(Journal())) : std::nullopt;
    return journal ? journal->Edits : std::vector<TCellEdit>{};
  }
  std::vector<TJournalRecordEdit> JournalledRecords() const {
    const auto journal = fs::exists(Journal()) ? ReadMenuJournal(test::ReadFile(Journal())) : std::nullopt;
    return journal ? journal->Records : std::vector<TJournalRecordEdit>{};
  }

  // Edits as a user makes them in the window of the editor pid: the page
  // "Human" chosen by typing its name into the page list, then a release of
  // each button at each position (window pixels) over the Nature preview,
  // the thumbnail "None" being chosen. Each release is awaited in the
  // journal, which holds its edit before the editor takes the next event.
  // The keys go to the window given the focus; the server hands the editor
  // its events in the order they are made, and it takes them in that order,
  // so the page is chosen before the first release comes (nothing outside
  // the editor shows the page chosen).
  void Edit(const XServer& x, pid_t pid, const std::vector<std::tuple<int, int, int>>& releases) {
    const std::string window = x.WindowOf(pid);
    ASSERT_FALSE(window.empty());
    // "type" takes every argument after it as text: the clicks follow apart.
    x.XDo("mousemove --window " + window + " 60 55 click 1 windowfocus --sync " + window + " type --delay 30 Human");
    for (const auto& [button, px, py] : releases) {
      const std::size_t before = Journalled().size();
      x.XDo("mousemove --window " + window + " " + std::to_string(px) + " " + std::to_string(py) + " click " +
            std::to_string(button));
      for (const auto until = Clock::now() + HangBound; Journalled().size() == before;) {
        ASSERT_LT(Clock::now(), until) << "the journal holds " << before << " edits";
        std::this_thread::sleep_for(10ms);
      }
    }
  }

  // Starts the editor on the offscreen platform, its standard error into a
  // pipe (a file would be cut by a file-size limit); -1 when it cannot start.
  pid_t Start(const Options& options = {}) {
    // The offscreen platform, or the X display of the options.
    std::vector<std::string> env;
    if (!options.display)
      env.emplace_back("QT_QPA_PLATFORM=offscreen");
    else if (*options.display)
      env.push_back(std::string("DISPLAY=") + options.display);
    // A session bus that is not there. Without any, the toolkit's
    // accessibility bridge on X has the D-Bus library start one, forking the
    // editor while its threads run: in the sanitizer build the child then
    // hangs on the allocator's lock (not safe across a fork), and the
    // start-up with it, waiting for the child's answer.
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dir_ / "no-session-bus").string());
    env.insert(env.end(), options.env.begin(), options.env.end());
    const auto setHere = [&](std::string_view entry) {
      const std::string_view name = entry.substr(0, entry.find('=') + 1);
      for (const std::string& set : options.env)
        if (set.starts_with(name)) return true;
      return false;
    };
    for (char** e = environ; *e; ++e) {
      const std::string_view entry(*e);
      const bool display = entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=");
      if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("DBUS_SESSION_BUS_ADDRESS=") &&
          !(display && options.display) && !setHere(entry))
        env.emplace_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string exe = options.program.empty() ? (game_ / "tavrin").string() : options.program;
    std::vector<char*> argv{const_cast<char*>(options.argv0 ? options.argv0 : exe.c_str())};
    for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid != 0) {
      close(channel[1]);
      pipes_[pid] = channel[0];
      return pid;
    }
    if (dup2(channel[1], STDERR_FILENO) < 0) _exit(126);
    // SIGXFSZ keeps its default action: the editor must ignore it itself.
    if (options.fileSizeLimit != RLIM_INFINITY) test::LimitFileSize(options.fileSizeLimit, false);
    if (options.unprivileged && !test::DropPrivileges()) _exit(126);
    if (options.hideProc && !HideProc()) _exit(126);
    if (options.addressSpaceLimit != RLIM_INFINITY) {
      const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    if (options.openFilesHard != RLIM_INFINITY || options.openFilesSoft != RLIM_INFINITY) {
      const rlimit limit{options.openFilesSoft, options.openFilesHard};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }

  // Waits until the running editor pid is in the state; a failure when it
  // is not within the hang bound. An editor that ends meanwhile ends the
  // wait: what it left is for the test to check.
  static void Await(pid_t pid, const char* what, const std::function<bool()>& state) {
    for (const auto until = Clock::now() + HangBound; !state() && !Ended(pid);) {
      if (Clock::now() > until) {
        ADD_FAILURE() << "the editor never " << what;
        return;
      }
      std::this_thread::sleep_for(5ms);
    }
  }

  // Waits until the editor handles the signal.
  static void AwaitHandler(pid_t pid, int signal) {
    Await(pid, "handles the signal", [=] { return Catches(pid, signal); });
  }

  // Waits until the editor's start-up is over, its window or a box shown
  // (WaitsInALoop): on the offscreen platform only.
  static void AwaitLoop(pid_t pid) {
    Await(pid, "waits in a message loop", [=] { return WaitsInALoop(pid); });
  }

  // Ends the editor with SIGTERM once it handles the signal; its exit status.
  int Terminate(pid_t pid) {
    AwaitHandler(pid, SIGTERM);
    kill(pid, SIGTERM);
    return Wait(pid);
  }

  // Waits for the editor's window whose caption matches and answers it with
  // the Return key: a box's default.
  static void AnswerWithReturn(const XServer& x, pid_t pid, const std::string& caption = "Tavrin") {
    const std::string box = x.WindowOf(pid, caption);
    ASSERT_FALSE(box.empty());
    x.XDo("windowfocus --sync " + box + " key Return");
  }

  // After a killed run: starts the editor again, takes the offered edits
  // back with Restore (the box's default), ends it with SIGTERM and checks
  // that the menu file saved is `saved` and that the journal is gone.
  void RestoreAtTheNextStart(const XServer& x, const std::string& saved) {
    const pid_t pid = Start({.display = x.Display()});
    ASSERT_GT(pid, 0);
    ASSERT_NO_FATAL_FAILURE(AnswerWithReturn(x, pid));
    // The box is answered once the main window shows (its caption starts
    // with the modified marker or a space, the box's with the title).
    ASSERT_FALSE(x.WindowOf(pid, "^[ *] Tavrin").empty());
    const int status = Terminate(pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << Errors();
    EXPECT_EQ(test::ReadFile(MenuFile()), saved);
    EXPECT_FALSE(fs::exists(Journal()));
  }

  // Waits for the end, reading the standard error, and returns the exit
  // status; -2 when the editor does not end in time (it is then killed).
  int Wait(pid_t pid, std::chrono::seconds time = HangBound) {
    int status = -2;
    const int errorPipe = pipes_[pid];
    errors_.clear();
    for (const auto until = Clock::now() + time;;) {
      pollfd ready{errorPipe, POLLIN, 0};
      if (poll(&ready, 1, 10) > 0) {
        char chunk[4096];
        const ssize_t n = read(errorPipe, chunk, sizeof chunk);
        if (n > 0) errors_.append(chunk, static_cast<std::size_t>(n));
        if (n > 0) continue;
      }
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      if (Clock::now() > until) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        status = -2;
        break;
      }
    }
    close(errorPipe);
    pipes_.erase(pid);
    return status;
  }

  // Starts the editor, waits until it handles the signal and its start-up
  // is over, its window or an error box shown, sends the signal and returns
  // the exit status. With afterStartUp, the start-up must also have read
  // its files (StartUpWatch).
  int RunUntil(int signal, const Options& options = {}, bool afterStartUp = false) {
    std::optional<StartUpWatch> started;
    if (afterStartUp) started.emplace(Interface());
    const pid_t pid = Start(options);
    if (pid < 0) return -1;
    AwaitHandler(pid, signal);
    if (started && !started->Await()) ADD_FAILURE() << "the start-up did not read its files";
    AwaitLoop(pid);
    kill(pid, signal);
    return Wait(pid);
  }

  test::TempDir dir_, state_;
  fs::path game_ = dir_.Path();
  std::map<pid_t, int> pipes_;  // the standard error of each editor running
  std::string errors_;
};

}  // namespace

TEST_F(Executable, EverySignalEndsTheRunAndSavesTheDefaultMenu) {
  const std::string expected = DefaultMenu();
  ASSERT_EQ(expected.size(), 41503u);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    fs::remove(MenuFile());
    const int status = RunUntil(signal, {}, true);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::ReadFile(MenuFile()), expected);
  }
}

// The exit code of an orderly end without /proc: the leak checker of the
// sanitizer build needs /proc (its options too), and without it turns the
// end into exit code 1.
#if defined(__SANITIZE_ADDRESS__)
constexpr int ExitWithoutProc = 1;
#else
constexpr int ExitWithoutProc = 0;
#endif

// Without /proc the editor finds its folder by the path it was started as.
// When that names nothing either, the start-up error is shown in the box and
// the editor goes on, empty, and ends in order without writing anything.
TEST_F(Executable, WithoutProcTheFolderComesFromTheStartedPath) {
  if (test::InChild([] { return std::string(HideProc() && !fs::exists("/proc/self") ? "yes" : "no"); }) != "yes")
    GTEST_SKIP() << "/proc cannot be hidden here";
  Options found;
  found.hideProc = true;
  int status = RunUntil(SIGTERM, found, true);
  ASSERT_TRUE(WIFEXITED(status)) << status << " " << Errors();
  EXPECT_EQ(WEXITSTATUS(status), ExitWithoutProc) << Errors();
  EXPECT_EQ(test::ReadFile(MenuFile()), DefaultMenu());

  fs::remove(MenuFile());
  Options lost = found;
  lost.argv0 = "no-such-program";
  status = RunUntil(SIGTERM, lost);
  ASSERT_TRUE(WIFEXITED(status)) << status << " " << Errors();
  EXPECT_EQ(WEXITSTATUS(status), ExitWithoutProc) << Errors();
  EXPECT_FALSE(fs::exists(MenuFile()));
}

// Without a display, or with one that cannot be reached, the editor says
// how to run it in one line and ends with 2, having loaded and written
// nothing.
TEST_F(Executable, NoDisplayIsToldInOneLine) {
  ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X9999"));
  const std::string listing = test::Listing(Interface());
  for (const char* display : {"", ":9999"}) {
    SCOPED_TRACE(std::string("DISPLAY=") + display);
    const pid_t pid = Start({.display = display});
    ASSERT_GT(pid, 0);
    const int status = Wait(pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string exe = (game_ / "tavrin").string();
    EXPECT_EQ(Errors(), "tavrin: cannot open a display; run it under Xvfb: xvfb-run -a " + exe + "\n");
    EXPECT_EQ(test::Listing(Interface()), listing);
  }
}

// The command line is answered, or refused in one line with exit status 2,
// before a display is opened (here there is none) and before anything is
// read or written.
TEST_F(Executable, CommandLineIsAnsweredBeforeTheDisplay) {
  const fs::path file = game_ / "file", missing = game_ / "missing";
  test::WriteFile(file, "");
  const std::string see = " (see tavrin --help)\n", listing = test::Listing(Interface());
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;  // out: its first line for --help
  } cases[] = {
      {{"--version"}, 0, "tavrin " TAVRIN_VERSION "\n", ""},
      {{"--help"}, 0, "Usage: tavrin [GAME_FOLDER]\n", ""},
      {{game_.string(), "--help"}, 0, "Usage: tavrin [GAME_FOLDER]\n", ""},
      {{"--bogus"}, 2, "", "tavrin: unknown option \"--bogus\"" + see},
      {{"-platform", "offscreen"}, 2, "", "tavrin: unknown option \"-platform\"" + see},
      {{missing.string()}, 2, "", "tavrin: no such folder \"" + missing.string() + "\"" + see},
      {{file.string()}, 2, "", "tavrin: not a folder \"" + file.string() + "\"" + see},
      {{game_.string(), game_.string()}, 2, "", "tavrin: one game folder at most" + see},
      {{"--", "-x"}, 2, "", "tavrin: no such folder \"-x\"" + see},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front());
    const test::TRun run = test::RunProgram((game_ / "tavrin").string(), c.args, [] {
      for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
    });
    EXPECT_EQ(run.Status, c.status);
    EXPECT_EQ(run.Out.substr(0, run.Out.find('\n') + 1), c.out);
    EXPECT_EQ(run.Err, c.err);
  }
  const test::TRun help = test::RunProgram((game_ / "tavrin").string(), {"--help"});
  EXPECT_NE(help.Out.find("--version"), std::string::npos) << help.Out;
  EXPECT_EQ(test::Listing(Interface()), listing);
}

// `tavrin GAME_FOLDER` opens that folder, wherever the editor lies: here the
// build's own copy, with no game beside it. A symbolic link to the editor in
// a game folder opens the folder of the link, not of the editor.
TEST_F(Executable, GameFolderFromTheCommandLineOrALink) {
  const fs::path buildInterface = fs::path(TAVRIN_EXE).parent_path() / "interface";
  ASSERT_FALSE(fs::exists(buildInterface));
  Options named;
  named.program = TAVRIN_EXE;
  named.args = {game_.string()};
  int status = RunUntil(SIGTERM, named, true);
  ASSERT_TRUE(WIFEXITED(status)) << status << " " << Errors();
  EXPECT_EQ(WEXITSTATUS(status), 0) << Errors();
  EXPECT_EQ(test::ReadFile(MenuFile()), DefaultMenu());

  fs::remove(MenuFile());
  fs::remove(game_ / "tavrin");
  fs::create_symlink(TAVRIN_EXE, game_ / "tavrin");
  status = RunUntil(SIGTERM, {}, true);
  ASSERT_TRUE(WIFEXITED(status)) << status << " " << Errors();
  EXPECT_EQ(WEXITSTATUS(status), 0) << Errors();
  EXPECT_EQ(test::ReadFile(MenuFile()), DefaultMenu());
  EXPECT_FALSE(fs::exists(buildInterface));
}

// scripts/run looks for a display before it sets up or builds anything: a
// copy of it alone, with no set-up script or sources beside it, already
// says that there is none, and goes on to the set-up only when the display
// it names is listening (here, a socket of the test's own in the abstract
// namespace, as X servers make).
TEST(RunScript, ChecksTheDisplayFirst) {
  test::TempDir clone;
  fs::create_directories(clone / "scripts");
  fs::copy_file(RUN_SCRIPT, clone / "scripts" / "run");
  ASSERT_FALSE(fs::exists("/tmp/.X11-unix/X9999"));
  const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = std::string(1, '\0') + "/tmp/.X11-unix/X9998";
  std::memcpy(address.sun_path, name.data(), name.size());
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), offsetof(sockaddr_un, sun_path) + name.size()), 0);
  ASSERT_EQ(listen(listening, 1), 0);

  const struct {
    const char* display;
    bool stops;
  } cases[] = {{"", true}, {":9999", true}, {":9999.0", true}, {":9998", false}, {":9998.0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("DISPLAY=") + c.display);
    const std::string command = "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                (*c.display ? "DISPLAY=" + std::string(c.display) : std::string("-u DISPLAY")) +
                                " sh " + (clone / "scripts" / "run").string() + " 2>&1";
    FILE* run = popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string output;
    for (char chunk[256]; std::fgets(chunk, sizeof chunk, run);) output += chunk;
    const int status = pclose(run);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (c.stops) {
      EXPECT_EQ(WEXITSTATUS(status), 2) << output;
      EXPECT_NE(output.find("run it under Xvfb with: xvfb-run -a scripts/run\n"), std::string::npos) << output;
      EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    } else {
      EXPECT_NE(output.find("scripts/setup: not found"), std::string::npos) << output;
    }
  }
  close(listening);
}

// The first run leaves the icon cache of the three sheets, complete before
// its end; the next run reads it and writes nothing there. A cache folder
// that cannot be made changes nothing of a run.
TEST_F(Executable, IconCacheIsWrittenOnceWhereItCanBe) {
  // The cache folder's names and inodes.
  auto cache = [&] {
    std::map<std::string, ino_t> files;
    if (fs::is_directory(CacheHome() / "tavrin"))
      for (const auto& entry : fs::directory_iterator(CacheHome() / "tavrin")) {
        struct stat info {};
        stat(entry.path().c_str(), &info);
        files[entry.path().filename().string()] = info.st_ino;
      }
    return files;
  };
  auto run = [&](const Options& options) {
    fs::remove(MenuFile());
    const int status = RunUntil(SIGTERM, options, true);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << Errors();
    EXPECT_EQ(fs::file_size(MenuFile()), 41503u);
  };
  run({});
  const std::map<std::string, ino_t> first = cache();
  EXPECT_EQ(first.size(), 3u);
  for (const auto& [name, inode] : first) EXPECT_TRUE(name.starts_with("icons-")) << name;
  run({});
  EXPECT_EQ(cache(), first);

  fs::remove_all(CacheHome());
  test::WriteFile(dir_ / "file", "a file");
  run({.env = {"XDG_CACHE_HOME=" + (dir_ / "file").string()}});
  EXPECT_EQ(test::ReadFile(dir_ / "file"), "a file");
}

TEST_F(Executable, UneditedFileIsRewrittenByteForByte) {
  // A menu whose records hold bytes the program never writes itself.
  std::string file(8, '\0');
  file[0] = 2;
  file[4] = 3;
  for (int i = 0; i < 2 * 199 + 3 * 117; ++i) file.push_back(static_cast<char>(i * 37 + 11));
  test::WriteFile(MenuFile(), file);
  const int status = RunUntil(SIGTERM, {}, true);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(test::ReadFile(MenuFile()), file);
}

TEST_F(Executable, SignalDuringTheStartUpErrorBoxStillSaves) {
  fs::remove_all(Interface() / "SGUI");
  const int status = RunUntil(SIGTERM);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(fs::file_size(MenuFile()), 41503u);
}

// The icon sheets are cut while the toolkit starts, yet the start-up's
// errors come as its steps go: an error of the menu ends the start-up before
// the sheets, whose errors are then never shown; with a sound menu, the
// sheets' error is the one shown.
TEST_F(Executable, StartUpErrorsComeInTheOrderOfItsSteps) {
  const std::string sheetError = "Cannot open file " + (Interface() / "SGUI" / "Amer" / "buttons.png").string() + ".\n";
  fs::remove_all(Interface() / "SGUI");
  const struct {
    const char* what;
    std::string menu;  // empty: none, the default menu is built
    std::string shown, notShown;
  } cases[] = {
      {"menu cut short", Header(2, 0) + Noise(199, 5), "Stream read error.\n", sheetError},
      {"sound menu", "", sheetError, "Stream read error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(MenuFile());
    if (!c.menu.empty()) test::WriteFile(MenuFile(), c.menu);
    const int status = RunUntil(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_NE(Errors().find(c.shown), std::string::npos) << Errors();
    EXPECT_EQ(Errors().find(c.notShown), std::string::npos) << Errors();
  }
}

// A termination signal while the start-up reads a huge file ends the program
// at once, and nothing is written: a layout list of 20 GB of blanks (with no
// menu file), and a menu file whose counts promise 4 GB of records. Both
// are sparse. The signal comes as soon as the reading is under way.
//
// "At once" is told by how far the reading got, not by the clock: a busy
// machine stretches the time of the end (and the sanitizers' leak check
// more), but not the reading done after the signal. The reading goes on
// until its end without the stop, minutes of it; with the stop, the thread
// that reads takes the signal itself and stops at its next buffer, a few
// megabytes on. A sixteenth of the file lies far from both.
TEST_F(Executable, SignalDuringALongStartUpEndsItAtOnce) {
  constexpr std::int32_t Pages = INT32_MAX / 199, Buttons = INT32_MAX / 117;
  const struct {
    const char* what;
    fs::path file;
    std::string head;
    std::uintmax_t size;
  } cases[] = {
      {"layout list", Interface() / "Buttons.txt", "", std::uintmax_t{20} << 30},
      {"menu file", MenuFile(), Header(Pages, Buttons),
       8 + 199u * std::uintmax_t{Pages} + 117u * std::uintmax_t{Buttons}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFile(c.file, c.head);
    fs::resize_file(c.file, c.size);
    const std::string listing = test::Listing(Interface());
    FolderWatch opened(Interface(), IN_OPEN);
    const pid_t pid = Start();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(opened.Next(IN_OPEN, c.file.filename().string()));
    Await(pid, "reads the file", [&] { return ReadOffset(pid, c.file) > 0; });
    const std::uintmax_t atSignal = ReadOffset(pid, c.file);
    ASSERT_GT(atSignal, 0u);
    kill(pid, SIGTERM);
    for (std::uintmax_t reached = atSignal; !Ended(pid); std::this_thread::sleep_for(1ms)) {
      reached = std::max(reached, ReadOffset(pid, c.file));
      ASSERT_LT(reached - atSignal, c.size / 16) << "read on after the signal";
    }
    const int status = Wait(pid);
    ASSERT_TRUE(WIFEXITED(status)) << status << " " << Errors();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Stopped, not damaged: the file is not said to be.
    EXPECT_NE(Errors().find("tavrin: interrupted while reading the game folder; nothing was saved\n"),
              std::string::npos)
        << Errors();
    EXPECT_EQ(Errors().find("Stream read error"), std::string::npos) << Errors();
    EXPECT_EQ(test::Listing(Interface()), listing);
    EXPECT_EQ(fs::file_size(c.file), c.size);
  }
}

// The address-space limit of a process (RLIMIT_AS) does not work with the
// sanitizers' shadow memory.
#if !defined(__SANITIZE_ADDRESS__)
// The most address space a process has taken (VmPeak), in bytes.
rlim_t AddressSpacePeak(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmPeak:", 0) == 0) return static_cast<rlim_t>(std::stoull(line.substr(7))) << 10;
  return 0;
}

// Under an address-space limit that leaves the editor the space it took
// with the default menu and 64 MB more: a menu too large to hold is reported
// as "Out of memory" in the error box (and on standard error), the window
// opens empty and the program ends in order, saving nothing; a menu whose
// records fit in the space given beside that opens and is saved as usual,
// the lists taking no memory per record.
TEST_F(Executable, MemoryLimitMeetsALargeMenu) {
  StartUpWatch firstStart(Interface());
  const pid_t first = Start();
  ASSERT_GT(first, 0);
  AwaitHandler(first, SIGTERM);
  ASSERT_TRUE(firstStart.Await());
  AwaitLoop(first);  // the window's memory counts too
  const rlim_t room = AddressSpacePeak(first) + (rlim_t{64} << 20);
  kill(first, SIGTERM);
  ASSERT_EQ(Wait(first), 0);
  ASSERT_GT(room, rlim_t{64} << 20);

  const struct {
    const char* what;
    std::int32_t pages, buttons;
    bool fits;  // the records' size is added to the limit
  } cases[] = {
      {"too many pages", 2'000'000, 0, false},
      {"too many buttons", 1, 3'000'000, false},
      {"records that fit", 300'000, 300'000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFile(MenuFile(), Header(c.pages, c.buttons));
    const std::uintmax_t size = 8 + 199u * std::uintmax_t(c.pages) + 117u * std::uintmax_t(c.buttons);
    fs::resize_file(MenuFile(), size);
    const std::string listing = test::Listing(Interface());
    FolderWatch menu(Interface(), IN_CLOSE_NOWRITE);
    StartUpWatch started(Interface());
    const pid_t pid = Start({.addressSpaceLimit = room + (c.fits ? size : 0)});
    ASSERT_GT(pid, 0);
    AwaitHandler(pid, SIGTERM);
    // Without the memory, the start-up ends at the menu file and the box
    // opens.
    ASSERT_TRUE(c.fits ? started.Await() : menu.Next(IN_CLOSE_NOWRITE, "CommButtons.dat"));
    AwaitLoop(pid);
    kill(pid, SIGTERM);
    const int status = Wait(pid);
    ASSERT_TRUE(WIFEXITED(status)) << status << " " << Errors();
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Errors().find("Out of memory.\n") != std::string::npos, !c.fits) << Errors();
    EXPECT_EQ(test::Listing(Interface()), listing);
    EXPECT_EQ(fs::file_size(MenuFile()), size);
  }
}
#endif

// A save that fails reports why on standard error (a signal ended the run,
// so no box is shown), ends the program with 1 and leaves the interface
// folder as it was. The previous file is a complete menu with bytes after
// its last record, which any save would drop.
TEST_F(Executable, FailedSaveKeepsThePreviousFile) {
  const std::string previous = Header(2, 3) + Noise(2 * 199 + 3 * 117, 1) + "tail";
  const std::string cannotCreate = "Cannot create file " + MenuFile().string();
  const struct {
    const char* what;
    bool folder;  // a folder named like the menu file instead of the file
    Options options;
    std::string message;
  } cases[] = {
      {"interface folder that cannot be written", false, {true, RLIM_INFINITY}, cannotCreate},
      {"folder named CommButtons.dat", true, {}, cannotCreate},
      {"disk full from the start", false, {false, 0}, "Stream write error"},
      {"disk full after the counts", false, {false, 8}, "Stream write error"},
      {"disk full one byte short", false, {false, previous.size() - 5}, "Stream write error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(MenuFile());
    if (c.folder) {
      fs::create_directory(MenuFile());
      test::WriteFile(MenuFile() / "inside", "kept");
    } else {
      test::WriteFile(MenuFile(), previous);
    }
    const std::string listing = test::Listing(Interface());
    // Not writable by the unprivileged user (nor by the owner, when the test
    // itself runs unprivileged).
    if (c.options.unprivileged) fs::permissions(Interface(), fs::perms(0555));

    const int status = RunUntil(SIGTERM, c.options, true);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(Errors().find(c.message + "\n"), std::string::npos) << Errors();
    fs::permissions(Interface(), fs::perms(0755));
    if (c.folder)
      EXPECT_EQ(test::ReadFile(MenuFile() / "inside"), "kept");
    else
      EXPECT_EQ(test::ReadFile(MenuFile()), previous);
    EXPECT_EQ(test::Listing(Interface()), listing) << "the new file is removed";
  }
}

TEST_F(Executable, InterfaceFolderRemovedWhileRunningIsMadeAgain) {
  const std::string expected = DefaultMenu();
  // The Russian sheet is the last file that the start-up reads.
  FolderWatch sheets(Interface() / "SGUI" / "Rus", IN_CLOSE_NOWRITE);
  const pid_t pid = Start();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(sheets.Next(IN_CLOSE_NOWRITE, "buttons.png"));
  AwaitHandler(pid, SIGTERM);
  AwaitLoop(pid);  // the start-up's other reading over too
  fs::remove_all(Interface());
  kill(pid, SIGTERM);
  const int status = Wait(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(test::ReadFile(MenuFile()), expected);
  EXPECT_EQ(test::Listing(Interface()), "CommButtons.dat;");
}

// The file cannot be opened: the error box reports it at start, and the
// save at exit is skipped (any save would drop the bytes after the last
// record, and would fail in a folder the user cannot write, ending with 1).
TEST_F(Executable, MenuFileThatCannotBeReadIsKept) {
  const std::string previous = Header(1, 1) + Noise(199 + 117, 2) + "tail";
  test::WriteFile(MenuFile(), previous);
  fs::permissions(MenuFile(), fs::perms::none);
  if (!test::AccessCanBeRefused(MenuFile())) GTEST_SKIP() << "no unprivileged user to refuse access to";
  const std::string listing = test::Listing(Interface());
  const int status = RunUntil(SIGTERM, {true, RLIM_INFINITY});
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fs::status(MenuFile()).permissions(), fs::perms::none);
  EXPECT_EQ(test::ReadFile(MenuFile()), previous);
  EXPECT_EQ(test::Listing(Interface()), listing);
}

// Damaged menu files open without a crash and stay as they were: those that
// do not load are not saved, the complete ones are written back unchanged,
// whatever their records hold.
TEST_F(Executable, DamagedMenuFilesOpenAndStayAsTheyWere) {
  TCommPage page{};
  page.Parent = 65535;
  page.Name.Assign(std::string(50, 'p'));
  page.Name.Length = 255;
  for (int v = 0; v < VariantCount; ++v) {
    page.Cells[v][0][0] = 1;
    page.Cells[v][1][1] = 32767;
    page.Cells[v][4][0] = -1;
    page.Cells[v][8][1] = 3;
  }
  TCommPage ownParent = page;
  ownParent.Parent = 2;
  TCommButton button{};
  button.Name.Assign(std::string(50, 'b'));
  button.Name.Length = 51;
  button.ImageIndex = 65535;
  button.NextPage = 999;
  const std::string records = Noise(3 * 199 + 2 * 117, 3);
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"three bytes", "\x01\x02\x03"},
      {"page count only", Le32(3)},
      {"pages cut short", Header(3, 2) + records.substr(0, 199 + 50)},
      {"buttons cut short", Header(3, 2) + records.substr(0, 3 * 199 + 117 + 1)},
      {"negative page count", Header(-1, 2) + records},
      {"negative button count", Header(3, INT32_MIN) + records},
      {"counts beyond the byte size", Header(INT32_MAX / 199 + 1, 2) + records},
      {"huge counts, few records", Header(INT32_MAX / 199, INT32_MAX / 117) + records},
      {"references past the counts, names longer than 50",
       Header(2, 2) + Bytes(page) + Bytes(ownParent) + Bytes(button) + Bytes(button)},
      {"noise records", Header(3, 2) + records},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteFile(MenuFile(), c.file);
    const int status = RunUntil(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(test::ReadFile(MenuFile()), c.file);
    EXPECT_EQ(test::Listing(Interface()), "Buttons.txt;CommButtons.dat;SGUI;");
  }
}

// SIGKILL at moments spread over the save, from the creation of the new
// file to the rename and beyond: the menu file is always either the old
// one or the new one, whole. The old file has bytes after its last record,
// which the new one drops. The moments are set by how much of the new file
// the save has written (none, a tenth, two tenths... all of it), and the
// last one by the rename: a busy machine stretches the save's time, but
// leaves these moments in their places.
TEST_F(Executable, KilledDuringTheSaveLeavesTheOldOrTheNewFile) {
  constexpr std::int32_t Pages = 40000;  // an 8 MB file, so that the save takes a while
  const std::string saved = Header(Pages, 1) + Noise(Pages * 199u + 117, 4);
  const std::string old = saved + "tail";
  // The new file is named after the editor's process (the lock file beside
  // the menu file, made at the start, is not it).
  auto newFile = [](pid_t pid) { return "CommButtons.dat." + std::to_string(pid) + "."; };
  // The bytes in the editor's new file so far; none once it is renamed.
  auto newBytes = [&](pid_t pid) -> std::optional<std::uintmax_t> {
    std::error_code gone;
    for (const auto& entry : fs::directory_iterator(Interface()))
      if (entry.path().filename().string().starts_with(newFile(pid))) {
        const std::uintmax_t size = fs::file_size(entry.path(), gone);
        if (!gone) return size;
      }
    return std::nullopt;
  };

  // A save run to its end, timed from the new file's creation to the rename.
  test::WriteFile(MenuFile(), old);
  FolderWatch folder(Interface(), IN_CREATE | IN_MOVED_TO);
  std::optional<StartUpWatch> started(Interface());
  pid_t pid = Start();
  ASSERT_GT(pid, 0);
  AwaitHandler(pid, SIGTERM);
  ASSERT_TRUE(started->Await());
  kill(pid, SIGTERM);
  ASSERT_TRUE(folder.Next(IN_CREATE, newFile(pid)));
  const auto created = Clock::now();
  ASSERT_TRUE(folder.Next(IN_MOVED_TO, "CommButtons.dat"));
  const auto saveTime = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - created);
  int status = Wait(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(test::ReadFile(MenuFile()), saved);

  constexpr int Runs = 12;
  int oldKept = 0, newKept = 0;
  for (int run = 0; run < Runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    test::WriteFile(MenuFile(), old);
    started.emplace(Interface());
    pid = Start();
    ASSERT_GT(pid, 0);
    AwaitHandler(pid, SIGTERM);
    ASSERT_TRUE(started->Await());
    kill(pid, SIGTERM);
    ASSERT_TRUE(folder.Next(IN_CREATE, newFile(pid)));
    if (run == Runs - 1) {
      ASSERT_TRUE(folder.Next(IN_MOVED_TO, "CommButtons.dat"));
    } else {
      const std::uintmax_t written = saved.size() * run / (Runs - 2);
      for (const auto until = Clock::now() + HangBound;; std::this_thread::sleep_for(100us)) {
        const std::uintmax_t bytes = newBytes(pid).value_or(written);
        if (bytes >= written) break;
        ASSERT_LT(Clock::now(), until) << "the save stopped at " << bytes << " bytes";
        ASSERT_FALSE(Ended(pid)) << "the editor ended at " << bytes << " bytes";
      }
    }
    kill(pid, SIGKILL);
    status = Wait(pid);
    const std::string file = test::ReadFile(MenuFile());
    EXPECT_TRUE(file == old || file == saved) << "a file of " << file.size() << " bytes";
    oldKept += file == old;
    newKept += file == saved;
    // A new file that the kill left behind is not the menu file.
    for (const auto& entry : fs::directory_iterator(Interface()))
      if (entry.path().filename().string().ends_with(".new")) fs::remove(entry.path());
  }
  std::cout << "save " << saveTime.count() << " us; killed " << Runs << " times: the old file kept " << oldKept
            << " times, the new one " << newKept << " times\n";
}

// Window pixels of cells 0, 4 and 8 of the Nature preview.
constexpr std::pair<int, int> Cell0{244, 85}, Cell4{285, 126}, Cell8{326, 167};

// Two editors on one game folder, ended in either order: the second opens
// read-only and writes nothing, and the first one's edits reach the file.
TEST_F(Executable, SecondEditorOnTheSameMenuFileWritesNothing) {
  const std::string start = DefaultMenu();
  for (const bool firstEndsFirst : {true, false}) {
    SCOPED_TRACE(firstEndsFirst ? "the first ends first" : "the second ends first");
    fs::remove(MenuFile());
    XServer x;
    const pid_t first = Start({.display = x.Display()});
    ASSERT_GT(first, 0);
    Edit(x, first, {{1, Cell4.first, Cell4.second}, {3, Cell0.first, Cell0.second}});
    const std::vector<TCellEdit> edits = Journalled();
    const pid_t second = Start({.display = x.Display()});
    ASSERT_GT(second, 0);
    ASSERT_FALSE(x.WindowOf(second).empty());  // its box, which nobody answers
    AwaitHandler(second, SIGTERM);
    for (const pid_t pid : firstEndsFirst ? std::vector{first, second} : std::vector{second, first}) {
      kill(pid, SIGTERM);
      const int status = Wait(pid);
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 0) << Errors();
      if (pid == second && !firstEndsFirst) {
        EXPECT_FALSE(fs::exists(MenuFile()));
      }
    }
    EXPECT_EQ(test::ReadFile(MenuFile()), WithEdits(start, edits));
    EXPECT_FALSE(fs::exists(Journal()));
    EXPECT_EQ(test::Listing(Interface()), "Buttons.txt;CommButtons.dat;SGUI;") << "the lock file is removed";
  }
}

// The menu file is replaced on disk while the editor runs (as a game tool
// or a checkout would replace it). Without edits the newer file is left
// alone; with edits, after a signal, both are kept: the run's menu goes to
// a copy beside the file, named on standard error.
TEST_F(Executable, MenuFileReplacedOnDiskIsNeverOverwritten) {
  const std::string start = DefaultMenu(), theirs = Header(1, 0) + Noise(199, 7);
  for (const bool edited : {false, true}) {
    SCOPED_TRACE(edited ? "with edits" : "without edits");
    for (const auto& entry : fs::directory_iterator(Interface()))
      if (entry.path().filename().string().starts_with("CommButtons")) fs::remove(entry.path());
    test::WriteFile(MenuFile(), start);
    XServer x;
    const pid_t pid = Start({.display = x.Display()});
    ASSERT_GT(pid, 0);
    ASSERT_FALSE(x.WindowOf(pid).empty());
    if (edited) Edit(x, pid, {{1, Cell4.first, Cell4.second}});
    const std::vector<TCellEdit> edits = Journalled();
    test::WriteFile(Interface() / "theirs", theirs);
    fs::rename(Interface() / "theirs", MenuFile());
    const int status = Terminate(pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), edited ? 1 : 0) << Errors();
    EXPECT_EQ(test::ReadFile(MenuFile()), theirs);
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(Interface()))
      if (entry.path().filename().string().starts_with("CommButtons.mine-")) copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), edited ? 1u : 0u);
    if (edited) {
      EXPECT_EQ(test::ReadFile(copies[0]), WithEdits(start, edits));
      const std::string told = "The menu file " + MenuFile().string() + " was changed by another program\n" +
                               "The menu was saved to " + copies[0].string() + "\n";
      EXPECT_NE(Errors().find(told), std::string::npos) << Errors();
    }
    EXPECT_FALSE(fs::exists(Journal()));
  }
}

// A save that fails after a signal, with edits: nobody can be asked, so the
// run's menu goes to a recovery file in the user's state folder, named on
// standard error, and the editor ends with 1. The menu file stays as it was.
TEST_F(Executable, FailedSaveAfterASignalLeavesARecoveryFile) {
  const struct {
    const char* what;
    bool unprivileged;
    bool folder;  // a folder named like the menu file; else a read-only file
    const char* reason;
  } cases[] = {
      {"folder named CommButtons.dat", false, true, "Is a directory."},
      {"read-only menu file in a folder the user may write", true, false, "Permission denied."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unprivileged && !test::CanDropPrivileges()) GTEST_SKIP() << "no unprivileged user";
    fs::remove_all(MenuFile());
    fs::remove_all(state_.Path() / "tavrin");
    const std::string start = DefaultMenu();
    if (c.folder) {
      fs::create_directory(MenuFile());
    } else {
      test::WriteFile(MenuFile(), start);
      fs::permissions(MenuFile(), fs::perms(0444));
      fs::permissions(Interface(), fs::perms::all);
    }
    const std::string listing = test::Listing(Interface());
    XServer x;
    const pid_t pid = Start({.unprivileged = c.unprivileged, .display = x.Display()});
    ASSERT_GT(pid, 0);
    Edit(x, pid, {{1, Cell4.first, Cell4.second}, {2, Cell8.first, Cell8.second}});
    const std::vector<TCellEdit> edits = Journalled();
    const int status = Terminate(pid);
    fs::permissions(Interface(), fs::perms(0755));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::vector<fs::path> recovered;
    for (const auto& entry : fs::directory_iterator(state_.Path() / "tavrin")) recovered.push_back(entry.path());
    ASSERT_EQ(recovered.size(), 1u) << "the recovery file, and no journal";
    const std::string told = "Cannot create file " + MenuFile().string() + "\n" + c.reason +
                             "\nThe menu was saved to " + recovered[0].string() + "\n";
    EXPECT_NE(Errors().find(told), std::string::npos) << Errors();
    EXPECT_EQ(test::ReadFile(recovered[0]), WithEdits(start, edits));
    if (!c.folder) {
      EXPECT_EQ(test::ReadFile(MenuFile()), start);
    }
    EXPECT_EQ(test::Listing(Interface()), listing);
  }
}

// A folder the user may not write, with a menu file the user may: the new
// file cannot be made beside it, so the save writes the file in place.
TEST_F(Executable, ReadOnlyFolderWithAWritableFileIsSavedInPlace) {
  if (!test::CanDropPrivileges()) GTEST_SKIP() << "no unprivileged user";
  const std::string saved = Header(2, 1) + Noise(2 * 199 + 117, 8);
  test::WriteFile(MenuFile(), saved + "tail");  // the save drops the tail
  fs::permissions(MenuFile(), fs::perms(0666));
  fs::permissions(Interface(), fs::perms(0555));
  const std::string listing = test::Listing(Interface());
  const int status = RunUntil(SIGTERM, {.unprivileged = true}, true);
  fs::permissions(Interface(), fs::perms(0755));
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << Errors();
  EXPECT_EQ(test::ReadFile(MenuFile()), saved);
  EXPECT_EQ(test::Listing(Interface()), listing);
}

// SIGKILL after three edits; the next start offers them back, Restore being
// the default, and they reach the file at its save.
TEST_F(Executable, EditsOfAKilledRunAreRestoredAtTheNextStart) {
  XServer x;
  const pid_t pid = Start({.display = x.Display()});
  ASSERT_GT(pid, 0);
  Edit(x, pid, {{1, Cell0.first, Cell0.second}, {1, Cell4.first, Cell4.second}, {3, Cell8.first, Cell8.second}});
  const std::vector<TCellEdit> edits = Journalled();
  ASSERT_EQ(edits.size(), 3u);
  kill(pid, SIGKILL);
  Wait(pid);
  ASSERT_FALSE(fs::exists(MenuFile()));
  RestoreAtTheNextStart(x, WithEdits(DefaultMenu(), edits));
}

// SIGKILL after a button renamed, its icon changed and a copy of it made,
// all by keys and clicks on the "Buttons" tab; the next start offers them
// back, Restore being the default, and they reach the file at its save.
TEST_F(Executable, RecordEditsOfAKilledRunAreRestoredAtTheNextStart) {
  XServer x;
  const pid_t pid = Start({.display = x.Display()});
  ASSERT_GT(pid, 0);
  const std::string window = x.WindowOf(pid);
  ASSERT_FALSE(window.empty());
  // Each action is awaited in the journal, which holds its record edit
  // before the editor takes the next event.
  const auto act = [&](const std::string& xdo) {
    const std::size_t before = JournalledRecords().size();
    x.XDo(xdo);
    for (const auto until = Clock::now() + HangBound; JournalledRecords().size() == before;) {
      ASSERT_LT(Clock::now(), until) << "the journal holds " << before << " record edits after " << xdo;
      std::this_thread::sleep_for(10ms);
    }
  };
  // The "Buttons" tab (Ctrl+Tab from the page list), line 5 chosen in the
  // button list by Home and five Downs (typing its number twice would join
  // both into one search for "55" when they come within the type-ahead's
  // interval), the name field next in the Tab order: a new name at Enter;
  // two fields on, the icon picker, the next picture; then line 5 again and
  // its menu, the Menu key, and its "New button". ("type" takes every
  // argument after it as text: the rest follows apart.)
  const std::string lines = "mousemove --window " + window + " 60 55 click 1";
  const std::string line5 = lines + " key Home Down Down Down Down Down";
  x.XDo(lines + " windowfocus --sync " + window + " key ctrl+Tab");
  x.XDo(line5);
  x.XDo("key Tab ctrl+a");
  x.XDo("type Renamed");
  ASSERT_NO_FATAL_FAILURE(act("key Return"));
  ASSERT_NO_FATAL_FAILURE(act("key Tab Tab Down"));
  x.XDo(line5);
  ASSERT_NO_FATAL_FAILURE(act("key Menu n"));
  const std::vector<TJournalRecordEdit> records = JournalledRecords();
  ASSERT_EQ(records.size(), 3u);
  kill(pid, SIGKILL);
  Wait(pid);
  ASSERT_FALSE(fs::exists(MenuFile()));

  TCommButtonMenu expected;
  std::istringstream in(DefaultMenu());
  expected.LoadFromStream(in);
  TCommButton button = expected.Buttons(5);
  button.Name.Assign("Renamed");
  ++button.ImageIndex;
  expected.Buttons(5) = button;
  expected.Append(button);
  for (const TJournalRecordEdit& record : records) EXPECT_EQ(record.Edit.Kind, TRecordEdit::TKind::Button);
  EXPECT_EQ(records.back().Edit, TRecordEdit::Append(test::ZeroMenu(0, expected.ButtonCount() - 1), button));
  RestoreAtTheNextStart(x, test::Save(expected));
}

// A button placed with keys alone, as the X server delivers them: the page
// "Human" and the thumbnail "Crawl" typed into their lists, Tab on to the
// previews, the arrows to the American preview's centre cell, Return into
// its first slot and Shift+Return into its second. Both reach the journal
// and, at the end, the file.
TEST_F(Executable, KeysAlonePlaceAButton) {
  const std::string start = DefaultMenu();
  TCommButtonMenu menu;
  std::istringstream in(start);
  menu.LoadFromStream(in);
  int human = -1, crawl = -1;
  for (int i = 0; i < menu.PageCount(); ++i)
    if (menu.Pages(i).Name.Text() == "Human" && human < 0) human = i;
  for (int i = 0; i < menu.ButtonCount(); ++i)
    if (menu.Buttons(i).Name.Text() == "Crawl" && crawl < 0) crawl = i + 1;
  ASSERT_TRUE(human >= 0 && crawl > 0);

  XServer x;
  const pid_t pid = Start({.display = x.Display()});
  ASSERT_GT(pid, 0);
  const std::string window = x.WindowOf(pid);
  ASSERT_FALSE(window.empty());
  // "type" takes every argument after it as text: the keys follow apart.
  x.XDo("windowfocus --sync " + window + " type --delay 30 Human");
  x.XDo("key --delay 30 Tab");
  x.XDo("type --delay 30 Crawl");
  x.XDo("key --delay 30 Tab Right Right Right Right Down Return shift+Return");
  for (const auto until = Clock::now() + HangBound; Journalled().size() < 2;) {
    ASSERT_LT(Clock::now(), until) << "the journal holds " << Journalled().size() << " edits";
    std::this_thread::sleep_for(10ms);
  }
  const std::vector<TCellEdit> placed = {{human, 1, 4, 0, crawl}, {human, 1, 4, 1, crawl}};
  EXPECT_EQ(Journalled(), placed);
  const int status = Terminate(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << Errors();
  EXPECT_EQ(test::ReadFile(MenuFile()), WithEdits(start, placed));
}

// The display server dies after an edit: Qt ends the editor from inside its
// loop (with 1), and the menu is saved on the way out all the same.
TEST_F(Executable, LostDisplayStillSaves) {
  auto x = std::make_unique<XServer>();
  const pid_t pid = Start({.display = x->Display()});
  ASSERT_GT(pid, 0);
  Edit(*x, pid, {{1, Cell4.first, Cell4.second}});
  const std::vector<TCellEdit> edits = Journalled();
  x->Kill(SIGKILL);
  const int status = Wait(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1) << Errors();
  EXPECT_EQ(test::ReadFile(MenuFile()), WithEdits(DefaultMenu(), edits));
  EXPECT_FALSE(fs::exists(Journal()));
}

// A link whose target cannot be reached (a drive not mounted) is no
// missing file: the load fails, and the link is left as it was.
TEST_F(Executable, DanglingLinkAsTheMenuFileIsLeftAlone) {
  const fs::path target = game_ / "unmounted" / "CommButtons.dat";
  fs::create_symlink(target, MenuFile());
  const std::string listing = test::Listing(Interface());
  const int status = RunUntil(SIGTERM);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << Errors();
  EXPECT_EQ(fs::read_symlink(MenuFile()), target);
  EXPECT_EQ(test::Listing(Interface()), listing);
  EXPECT_FALSE(fs::exists(game_ / "unmounted"));
}

// A save with an edit keeps the file as the user set it up: its mode, its
// extended attributes, and a symbolic link, through which the target is
// saved.
TEST_F(Executable, SaveKeepsTheModeAndTheLink) {
  const std::string start = DefaultMenu();
  const fs::path elsewhere = game_ / "elsewhere" / "menu.dat";
  const struct {
    const char* what;
    bool link;
    fs::perms mode;
    std::string attribute;  // the value of an extended attribute of the file, none when empty
  } cases[] = {{"mode 0600", false, fs::perms(0600), ""},
               {"a link to a file of mode 0640", true, fs::perms(0640), ""},
               {"a user attribute", false, fs::perms(0644), std::string("note\0\xff", 6)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(MenuFile());
    const fs::path file = c.link ? elsewhere : MenuFile();
    test::WriteFile(file, start);
    fs::permissions(file, c.mode);
    if (c.link) fs::create_symlink("../elsewhere/menu.dat", MenuFile());
    if (!c.attribute.empty()) {
      ASSERT_EQ(setxattr(file.c_str(), "user.tavrin", c.attribute.data(), c.attribute.size(), 0), 0) << strerror(errno);
    }
    XServer x;
    const pid_t pid = Start({.display = x.Display()});
    ASSERT_GT(pid, 0);
    Edit(x, pid, {{1, Cell4.first, Cell4.second}});
    const std::vector<TCellEdit> edits = Journalled();
    const int status = Terminate(pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << Errors();
    EXPECT_EQ(test::ReadFile(file), WithEdits(start, edits));
    EXPECT_EQ(fs::status(file).permissions(), c.mode);
    if (!c.attribute.empty()) {
      std::string value(c.attribute.size() + 1, '\0');
      const ssize_t size = getxattr(file.c_str(), "user.tavrin", value.data(), value.size());
      EXPECT_EQ(value.substr(0, size < 0 ? 0 : size), c.attribute) << strerror(errno);
    }
    EXPECT_EQ(fs::is_symlink(MenuFile()), c.link);
    EXPECT_EQ(test::Listing(file.parent_path()), c.link ? "menu.dat;" : "Buttons.txt;CommButtons.dat;SGUI;");
  }
}

// A game folder whose path comes near the system's limit: the new file's
// longer name passes the limit as a path, but never as a name in the folder.
TEST_F(Executable, SaveWorksNearThePathLimit) {
  // The longest path the game reads is that of an icon sheet.
  const std::size_t longest = std::string("/interface/SGUI/Amer/buttons.png").size();
  fs::path deep = dir_.Path();
  while (deep.string().size() + longest + 220 < PATH_MAX) deep /= std::string(200, 'd');
  deep /= std::string(PATH_MAX - 3 - longest - deep.string().size(), 'g');  // the longest path is 4094 bytes
  ASSERT_GT((deep / "interface" / "CommButtons.dat.4194304.0.new").string().size(), std::size_t{PATH_MAX - 1});
  fs::create_directories(deep);
  fs::rename(Interface(), deep / "interface");
  fs::rename(game_ / "tavrin", deep / "tavrin");
  game_ = deep;
  const std::string saved = Header(1, 1) + Noise(199 + 117, 9);
  test::WriteFile(MenuFile(), saved + "tail");
  const int status = RunUntil(SIGTERM, {}, true);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << Errors();
  EXPECT_EQ(test::ReadFile(MenuFile()), saved);
}

// A second editor on the menu file is read-only also when the lock file
// beside it cannot keep it out (something other than a file at its name, or
// the lock file removed while the first editor runs): the lock in the
// user's state folder does. Its caption is shown once. The first one's
// journal stays whole: after both are killed, its edits come back.
TEST_F(Executable, SecondEditorIsReadOnlyWhateverTheLockFileBeside) {
  const fs::path lockFile = Interface() / "CommButtons.dat.lock";
  const std::string start = DefaultMenu();
  const struct {
    const char* what;
    std::function<void()> before, during;
  } cases[] = {
      {"a pipe at the lock file's name", [&] { ASSERT_EQ(mkfifo(lockFile.c_str(), 0666), 0); }, {}},
      {"the lock file removed while the first runs", {}, [&] { fs::remove(lockFile); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(MenuFile());
    fs::remove(lockFile);
    if (c.before) c.before();
    XServer x;
    const pid_t first = Start({.display = x.Display()});
    ASSERT_GT(first, 0);
    Edit(x, first, {{1, Cell4.first, Cell4.second}, {3, Cell0.first, Cell0.second}});
    const std::vector<TCellEdit> edits = Journalled();
    if (c.during) c.during();
    const pid_t second = Start({.display = x.Display()});
    ASSERT_GT(second, 0);
    ASSERT_NO_FATAL_FAILURE(AnswerWithReturn(x, second, "^Tavrin v"));
    const std::string window = x.WindowOf(second, "read-only");
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(x.XDo("getwindowname " + window), " (read-only) Tavrin v" TAVRIN_VERSION "\n");
    for (const pid_t pid : {first, second}) {
      kill(pid, SIGKILL);
      Wait(pid);
    }
    EXPECT_EQ(Journalled(), edits);

    // The next start offers the first one's edits; Restore is the default.
    const pid_t third = Start({.display = x.Display()});
    ASSERT_GT(third, 0);
    ASSERT_NO_FATAL_FAILURE(AnswerWithReturn(x, third, "^Tavrin v"));
    ASSERT_FALSE(x.WindowOf(third, "^[ *] Tavrin").empty());
    const int status = Terminate(third);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << Errors();
    EXPECT_EQ(test::ReadFile(MenuFile()), WithEdits(start, edits));
  }
}

// A menu file removed while the editor runs (alone, or with its folder) has
// nothing to keep: the save writes it again, with or without edits, and the
// run ends with 0.
TEST_F(Executable, MenuFileRemovedWhileRunningIsWrittenAgain) {
  const std::string start = WithEdits(DefaultMenu(), {{2, 1, 1, 0, 3}});
  for (const bool folder : {false, true}) {
    for (const bool edited : {false, true}) {
      SCOPED_TRACE(std::string(folder ? "the folder removed" : "the file removed") + (edited ? ", edited" : ""));
      fs::remove_all(Interface());
      CopyDemoInterface(Interface());
      test::WriteFile(MenuFile(), start);
      XServer x;
      const pid_t pid = Start({.display = x.Display()});
      ASSERT_GT(pid, 0);
      ASSERT_FALSE(x.WindowOf(pid).empty());
      if (edited) Edit(x, pid, {{1, Cell4.first, Cell4.second}});
      const std::vector<TCellEdit> edits = Journalled();
      fs::remove_all(folder ? Interface() : MenuFile());
      const int status = Terminate(pid);
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), 0) << Errors();
      EXPECT_EQ(test::ReadFile(MenuFile()), WithEdits(start, edits));
      EXPECT_FALSE(fs::exists(Journal()));
      EXPECT_EQ(test::Listing(Interface()), folder ? "CommButtons.dat;" : "Buttons.txt;CommButtons.dat;SGUI;");
    }
  }
}

// A symbolic link to the editor in a folder of PATH, run by its name, opens
// the game folder the editor lies in, not the link's folder.
TEST_F(Executable, LinkOnThePathOpensTheGameOfTheEditor) {
  const fs::path bin = dir_ / "bin";
  fs::create_directory(bin);
  fs::create_symlink(game_ / "tavrin", bin / "tavrin");
  const int status = RunUntil(
      SIGTERM, {.argv0 = "tavrin", .program = (bin / "tavrin").string(), .env = {"PATH=" + bin.string()}}, true);
  ASSERT_TRUE(WIFEXITED(status)) << status << " " << Errors();
  EXPECT_EQ(WEXITSTATUS(status), 0) << Errors();
  EXPECT_EQ(test::ReadFile(MenuFile()), DefaultMenu());
  EXPECT_EQ(test::Listing(bin), "tavrin;");
}

// A signal while a box of Ctrl+S is open (the menu file changed on disk, a
// save that failed): the run's menu goes to a copy, as nobody can answer,
// and the copy is named on standard error, the editor ending with 1.
TEST_F(Executable, SignalDuringABoxOfTheSaveNowNamesTheCopy) {
  const std::string start = DefaultMenu(), theirs = Header(1, 0) + Noise(199, 8);
  const struct {
    const char* what;
    bool changed;  // else a save that fails: a folder in the menu file's place
  } cases[] = {{"changed on disk", true}, {"a failed save", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(Interface()))
      if (entry.path().filename().string().starts_with("CommButtons")) fs::remove_all(entry.path());
    fs::remove_all(state_ / "tavrin");
    test::WriteFile(MenuFile(), start);
    XServer x;
    const pid_t pid = Start({.display = x.Display()});
    ASSERT_GT(pid, 0);
    Edit(x, pid, {{1, Cell4.first, Cell4.second}});
    const std::vector<TCellEdit> edits = Journalled();
    fs::remove(MenuFile());
    if (c.changed)
      test::WriteFile(MenuFile(), theirs);
    else
      fs::create_directory(MenuFile());
    const std::string window = x.WindowOf(pid);
    x.XDo("windowfocus --sync " + window + " key ctrl+s");
    ASSERT_FALSE(x.WindowOf(pid, "^Tavrin v").empty()) << "the box of the save";
    const int status = Terminate(pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << Errors();
    const fs::path folder = c.changed ? Interface() : state_ / "tavrin";
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().starts_with(c.changed ? "CommButtons.mine-" : "CommButtons-"))
        copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u) << Errors();
    EXPECT_EQ(test::ReadFile(copies[0]), WithEdits(start, edits));
    EXPECT_NE(Errors().find("The menu was saved to " + copies[0].string() + "\n"), std::string::npos) << Errors();
  }
}

// The open-file limit: one the editor can raise to what it needs is
// raised, and the run works; one it cannot is told in one line, with exit
// status 2, before anything is read or written.
TEST_F(Executable, OpenFileLimitIsRaisedOrToldAtOnce) {
  const std::string listing = test::Listing(Interface());
  for (const rlim_t limit : {rlim_t{12}, rlim_t{16}, rlim_t{32}}) {
    SCOPED_TRACE(limit);
    const pid_t pid = Start({.openFilesSoft = limit, .openFilesHard = limit});
    ASSERT_GT(pid, 0);
    const int status = Wait(pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(Errors(), "tavrin: the limit of open files (" + std::to_string(limit) +
                            ") is below the 64 the editor needs; raise it, as with: ulimit -n 64\n");
    EXPECT_EQ(test::Listing(Interface()), listing);
  }
  const int status = RunUntil(SIGTERM, {.openFilesSoft = 16, .openFilesHard = 4096}, true);
  ASSERT_TRUE(WIFEXITED(status)) << status << " " << Errors();
  EXPECT_EQ(WEXITSTATUS(status), 0) << Errors();
  EXPECT_EQ(test::ReadFile(MenuFile()), DefaultMenu());
}
