// Helpers of the tests that only Windows runs (under Wine here): the
// environment by wide names, and other programs started with pipes to their
// standard streams, as the Linux tests fork them.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "Utf8Path.h"

namespace test {

inline void SetEnvironment(const wchar_t* name, const std::filesystem::path& value) {
  ::_wputenv_s(name, value.c_str());
}

// A pipe to or from a child process: the child's end is inherited, the
// test's is not.
inline void ChildPipe(HANDLE& read, HANDLE& write, bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  if (!::CreatePipe(&read, &write, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  ::SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
}

// Starts the program with the arguments, each quoted, and the standard
// handles given; its process (null when it could not start) and thread.
inline PROCESS_INFORMATION StartProgram(const std::filesystem::path& program, const std::vector<std::wstring>& args,
                                        HANDLE in, HANDLE out, HANDLE err) {
  std::wstring line = L"\"" + program.wstring() + L"\"";
  for (const std::wstring& arg : args) line += L" \"" + arg + L"\"";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = in;
  start.hStdOutput = out;
  start.hStdError = err;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &info)) return {};
  return info;
}

// A program started with its standard input and output as pipes to the
// test, its standard error the test's own. The end closes its input, which
// the helpers take as their sign to end, and waits for it.
class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& program, const std::vector<std::wstring>& args) {
    HANDLE childIn = nullptr, childOut = nullptr;
    ChildPipe(childIn, in_, true);
    ChildPipe(out_, childOut, false);
    const PROCESS_INFORMATION info = StartProgram(program, args, childIn, childOut, ::GetStdHandle(STD_ERROR_HANDLE));
    ::CloseHandle(childIn);
    ::CloseHandle(childOut);
    if (!info.hProcess) throw std::runtime_error("cannot start " + Utf8Of(program));
    ::CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = static_cast<long>(info.dwProcessId);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { Wait(); }

  long Pid() const { return pid_; }
  // Writes to its standard input.
  void Write(const std::string& bytes) {
    DWORD written = 0;
    ::WriteFile(in_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
  // The next line of its output, without the line end; "" once it ends.
  std::string ReadLine() {
    std::string line;
    char c;
    DWORD n = 0;
    while (::ReadFile(out_, &c, 1, &n, nullptr) && n == 1 && c != '\n') line += c;
    return line;
  }
  // Closes its input, reads what it writes to the end, and waits for it to
  // end: its exit status.
  int Wait() {
    if (process_ == nullptr) return status_;
    ::CloseHandle(in_);
    while (!ReadLine().empty()) {
    }
    ::WaitForSingleObject(process_, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process_, &status);
    ::CloseHandle(process_);
    ::CloseHandle(out_);
    process_ = nullptr;
    status_ = static_cast<int>(status);
    return status_;
  }

 private:
  HANDLE in_ = nullptr, out_ = nullptr, process_ = nullptr;
  long pid_ = 0;
  int status_ = -1;
};

// Runs the program to its end with the arguments: its exit status, output
// and error.
inline TRun RunProgram(const std::filesystem::path& program, const std::vector<std::wstring>& args) {
  HANDLE outRead, outWrite, errRead, errWrite;
  ChildPipe(outRead, outWrite, false);
  ChildPipe(errRead, errWrite, false);
  const PROCESS_INFORMATION info = StartProgram(program, args, ::GetStdHandle(STD_INPUT_HANDLE), outWrite, errWrite);
  ::CloseHandle(outWrite);
  ::CloseHandle(errWrite);
  TRun run{-1, {}, {}};
  auto drain = [](HANDLE from, std::string& to) {
    char chunk[65536];
    DWORD n = 0;
    while (::ReadFile(from, chunk, sizeof chunk, &n, nullptr) && n > 0) to.append(chunk, n);
    ::CloseHandle(from);
  };
  std::thread errors(drain, errRead, std::ref(run.Err));
  drain(outRead, run.Out);
  errors.join();
  if (!info.hProcess) throw std::runtime_error("cannot start " + Utf8Of(program));
  ::WaitForSingleObject(info.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(info.hProcess, &status);
  ::CloseHandle(info.hProcess);
  ::CloseHandle(info.hThread);
  run.Status = static_cast<int>(status);
  return run;
}

}  // namespace test
