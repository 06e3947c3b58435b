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

// A program started with its standard input and output as pipes to the
// test, its standard error the test's own. The end closes its input, which
// the helpers take as their sign to end, and waits for it.
class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& program, const std::vector<std::wstring>& args) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr;
    if (!::CreatePipe(&childIn, &in_, &inherit, 0) || !::CreatePipe(&out_, &childOut, &inherit, 0))
      throw std::runtime_error("CreatePipe failed");
    ::SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    std::wstring line = L"\"" + program.wstring() + L"\"";
    for (const std::wstring& arg : args) line += L" \"" + arg + L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = childIn;
    start.hStdOutput = childOut;
    start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    const bool started =
        ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &info);
    ::CloseHandle(childIn);
    ::CloseHandle(childOut);
    if (!started) throw std::runtime_error("cannot start " + Utf8Of(program));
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
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite;
  if (!::CreatePipe(&outRead, &outWrite, &inherit, 0) || !::CreatePipe(&errRead, &errWrite, &inherit, 0))
    throw std::runtime_error("CreatePipe failed");
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  std::wstring line = L"\"" + program.wstring() + L"\"";
  for (const std::wstring& arg : args) line += L" \"" + arg + L"\"";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = outWrite;
  start.hStdError = errWrite;
  PROCESS_INFORMATION info{};
  const bool started =
      ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &info);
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
  if (!started) throw std::runtime_error("cannot start " + Utf8Of(program));
  ::WaitForSingleObject(info.hProcess, INFINITE);
  DWORD status = 0;
  ::GetExitCodeProcess(info.hProcess, &status);
  ::CloseHandle(info.hProcess);
  ::CloseHandle(info.hThread);
  run.Status = static_cast<int>(status);
  return run;
}

}  // namespace test
