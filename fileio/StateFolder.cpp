/*
 * Picks the state folder from the environment, falling back on the account database, and creates
 * folders private to the user.
 */
#include "StateFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::filesystem::path UserStateDir() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && std::filesystem::path(state).is_absolute()) return std::filesystem::path(state) / "tavrin";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* account = ::getpwuid(::getuid());
    home = account ? account->pw_dir : nullptr;
  }
  if (!home || !*home) return {};
  return std::filesystem::path(home) / ".local" / "state" / "tavrin";
}

void MakeUserFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // A folder that already exists keeps its permissions, as create_directories then returns false;
  // parents made on the way keep the default ones.
  if (std::filesystem::create_directories(folder, error))
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
}
