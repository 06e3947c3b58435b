// The built editor run as a user runs it: copied into a game folder of its
// own, started on the offscreen platform and ended by a signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CommPanelButtons.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// True once the process has its own handler for the signal.
bool Catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
  return false;
}

class Executable : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = fs::temp_directory_path() / ("tavrin-exe-" + std::to_string(getpid()));
    fs::remove_all(game_);
    fs::create_directories(game_);
    fs::copy(fs::path(DEMO_DIR) / "interface", game_ / "interface", fs::copy_options::recursive);
    fs::remove(game_ / "interface" / "CommButtons.dat");
    fs::copy_file(TAVRIN_EXE, game_ / "tavrin");
  }
  void TearDown() override { fs::remove_all(game_); }

  fs::path MenuFile() const { return game_ / "interface" / "CommButtons.dat"; }

  // Starts the editor, waits until it handles the signal, sends it and
  // returns the exit status.
  int RunUntil(int signal) {
    std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen"};
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string exe = (game_ / "tavrin").string();
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    for (auto until = std::chrono::steady_clock::now() + 30s; !Catches(pid, signal);) {
      if (std::chrono::steady_clock::now() > until) break;
      std::this_thread::sleep_for(5ms);
    }
    // Give it a moment to reach its window, though any moment must do.
    std::this_thread::sleep_for(300ms);
    kill(pid, signal);
    int status = 0;
    for (auto until = std::chrono::steady_clock::now() + 60s;;) {
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      if (std::chrono::steady_clock::now() > until) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -2;
      }
      std::this_thread::sleep_for(10ms);
    }
    return status;
  }

  fs::path game_;
};

std::string DefaultMenu(const fs::path& layoutFile) {
  TCommButtonMenu menu;
  menu.BuildDefault(layoutFile);
  std::ostringstream out;
  menu.SaveToStream(out);
  return out.str();
}

}  // namespace

TEST_F(Executable, EverySignalEndsTheRunAndSavesTheDefaultMenu) {
  const std::string expected = DefaultMenu(game_ / "interface" / "Buttons.txt");
  ASSERT_EQ(expected.size(), 41503u);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    fs::remove(MenuFile());
    const int status = RunUntil(signal);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(MenuFile()), expected);
  }
}

TEST_F(Executable, UneditedFileIsRewrittenByteForByte) {
  // A menu whose records hold bytes the program never writes itself.
  std::string file(8, '\0');
  file[0] = 2;
  file[4] = 3;
  for (int i = 0; i < 2 * 199 + 3 * 117; ++i) file.push_back(static_cast<char>(i * 37 + 11));
  std::ofstream(MenuFile(), std::ios::binary) << file;
  const int status = RunUntil(SIGTERM);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(ReadFile(MenuFile()), file);
}

TEST_F(Executable, SignalDuringTheStartUpErrorBoxStillSaves) {
  fs::remove_all(game_ / "interface" / "SGUI");
  const int status = RunUntil(SIGTERM);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(fs::file_size(MenuFile()), 41503u);
}
