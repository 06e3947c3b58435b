#include "ProgramsFolder.h"

#include <windows.h>

#include <cstdlib>

namespace {

// Whether `folder` holds `path` or is it, name by name, without regard to
// case as Windows' file systems compare names.
bool Holds(const std::filesystem::path& folder, const std::filesystem::path& path) {
  auto at = path.begin();
  for (const std::filesystem::path& name : folder) {
    if (name.empty()) continue;  // after a final separator
    if (at == path.end()) return false;
    const std::wstring& a = name.native();
    const std::wstring& b = at->native();
    if (::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) !=
        CSTR_EQUAL)
      return false;
    ++at;
  }
  return true;
}

}  // namespace

std::filesystem::path ProgramsFolderHolding(const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(file, error).lexically_normal();
  if (error) return {};
  for (const wchar_t* variable : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"}) {
    const wchar_t* set = ::_wgetenv(variable);
    if (!set || !*set) continue;
    const std::filesystem::path folder = std::filesystem::path(set).lexically_normal();
    if (folder.is_absolute() && Holds(folder, full)) return folder;
  }
  return {};
}
