#include "StateFolder.h"

#include <cstdlib>

namespace {

// "$<variable>\tavrin" when the variable holds an absolute path, else
// "%LOCALAPPDATA%\tavrin\<under>", Windows' place for a user's files that
// stay on this machine.
std::filesystem::path UserFolder(const wchar_t* variable, const wchar_t* under) {
  const wchar_t* set = ::_wgetenv(variable);
  if (set && std::filesystem::path(set).is_absolute()) return std::filesystem::path(set) / "tavrin";
  const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
  if (!local || !*local) return {};
  return std::filesystem::path(local) / "tavrin" / under;
}

}  // namespace

std::filesystem::path UserStateDir() { return UserFolder(L"XDG_STATE_HOME", L"state"); }

std::filesystem::path UserCacheDir() { return UserFolder(L"XDG_CACHE_HOME", L"cache"); }

void MakeUserFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
}
