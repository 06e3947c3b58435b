// tavrin.exe started from a console, under Wine: Ctrl+C in the console ends
// the run as a termination request does on Linux, saving the menu (here the
// default one, built from the game's layout list, as no menu file is there
// yet). The editor takes every console event alike; Wine's console makes
// only Ctrl+C on request, not Ctrl+Break.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "MenuBytes.h"
#include "Win32TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Long enough for a slow start under Wine on busy cores; only a hang meets it.
constexpr auto HangBound = std::chrono::minutes(5);

// Whether the process shows a window of its own.
bool ShowsAWindow(DWORD pid) {
  struct Search {
    DWORD pid;
    bool found;
  } search{pid, false};
  ::EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == s->pid && ::IsWindowVisible(window)) s->found = true;
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A console of this process's own, as a command prompt has (Wine gives a
// program started from a Unix shell one that takes no control events), with
// the test's output left where it went; and a handler that keeps Ctrl+C
// from ending the test itself.
void HaveAConsole() {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE), err = ::GetStdHandle(STD_ERROR_HANDLE);
  ::FreeConsole();
  ASSERT_TRUE(::AllocConsole());
  ::SetStdHandle(STD_OUTPUT_HANDLE, out);
  ::SetStdHandle(STD_ERROR_HANDLE, err);
  ::SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
}

}  // namespace

TEST(WindowsConsole, CtrlCEndsTheRunAndSaves) {
  ASSERT_NO_FATAL_FAILURE(HaveAConsole());
  const std::string expected = test::DefaultMenu(fs::path(DEMO_DIR) / "interface" / "Buttons.txt");
  const test::TempDir game, state;
  fs::copy(fs::path(DEMO_DIR) / "interface", game / "interface", fs::copy_options::recursive);
  fs::remove(game / "interface" / "CommButtons.dat");
  fs::copy_file(TAVRIN_EXE, game / "tavrin.exe");
  test::SetEnvironment(L"XDG_STATE_HOME", state.Path());

  // No standard handles given: the editor writes to the console it
  // attaches to, as when started from a command prompt.
  std::wstring line = L"\"" + (game / "tavrin.exe").wstring() + L"\"";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &info));
  ::CloseHandle(info.hThread);

  const auto deadline = std::chrono::steady_clock::now() + HangBound;
  while (!ShowsAWindow(info.dwProcessId) && ::WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(ShowsAWindow(info.dwProcessId)) << "the editor's window";
  // As the keys pressed in the console: to every process attached to it.
  EXPECT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));

  const DWORD ended = ::WaitForSingleObject(
      info.hProcess, static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(HangBound).count()));
  if (ended != WAIT_OBJECT_0) ::TerminateProcess(info.hProcess, 99);
  DWORD status = 0;
  ::GetExitCodeProcess(info.hProcess, &status);
  ::CloseHandle(info.hProcess);
  EXPECT_EQ(ended, WAIT_OBJECT_0) << "the editor ends";
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(test::ReadFile(game / "interface" / "CommButtons.dat"), expected);
}
