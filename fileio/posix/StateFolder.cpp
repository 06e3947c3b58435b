/*
 * Chooses the user's state and cache folders from the environment, else under the home folder, and
 * creates them on request.
 */
#include "StateFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// "$<variable>/tavrin" when the variable holds an absolute path, else
// "<home>/<underHome>/tavrin".
std::filesystem::path UserFolder(const char* variable, const char* underHome) {
  const char* set = std::getenv(variable);
  if (set && std::filesystem::path(set).is_absolute()) return std::filesystem::path(set) / "tavrin";
  const char* home = std::getenv("HOME");
  // Without a usable HOME the account database is asked; if that fails too, the result is an empty
  // path.
  if (!home || !*home) {
    const passwd* account = ::getpwuid(::getuid());
    home = account ? account->pw_dir : nullptr;
  }
  if (!home || !*home) return {};
  return std::filesystem::path(home) / underHome / "tavrin";
}

}  // namespace

std::filesystem::path UserStateDir() { return UserFolder("XDG_STATE_HOME", ".local/state"); }

std::filesystem::path UserCacheDir() { return UserFolder("XDG_CACHE_HOME", ".cache"); }

void MakeUserFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // create_directories returns true only when it made the folder, so one that already existed
  // keeps its permissions.
  if (std::filesystem::create_directories(folder, error))
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
}
