#include "ExecutablePath.h"

#include <unistd.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace {

// The file that the shell runs for a bare name: the first executable
// regular file of that name in a folder of searchPath.
fs::path FindOnSearchPath(std::string_view name, std::string_view searchPath) {
  for (;;) {
    const std::size_t colon = searchPath.find(':');
    const std::string_view folder = searchPath.substr(0, colon);
    const fs::path candidate = (folder.empty() ? fs::path(".") : fs::path(folder)) / name;
    std::error_code error;
    if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    searchPath.remove_prefix(colon + 1);
  }
}

// The PATH of the environment, "/bin:/usr/bin" without one.
std::string_view SearchPath() {
  const char* searchPath = std::getenv("PATH");
  return searchPath ? searchPath : "/bin:/usr/bin";
}

}  // namespace

fs::path StartedPath(std::string_view argv0, std::string_view searchPath) {
  if (argv0.empty()) return {};
  const fs::path path =
      argv0.find('/') != std::string_view::npos ? fs::path(argv0) : FindOnSearchPath(argv0, searchPath);
  std::error_code error;
  if (path.empty() || !fs::is_regular_file(path, error)) return {};
  return path;
}

fs::path ExecutablePath(const fs::path& selfLink, std::string_view argv0, std::string_view searchPath) {
  std::error_code error;
  fs::path path = fs::read_symlink(selfLink, error);
  if (!error) return path;
  path = StartedPath(argv0, searchPath);
  return path.empty() ? path : fs::canonical(path, error);  // empty on an error
}

fs::path ExecutablePath(const char* argv0) {
  return ExecutablePath("/proc/self/exe", argv0 ? argv0 : "", SearchPath());
}

fs::path StartedPath(const char* argv0) { return StartedPath(argv0 ? argv0 : "", SearchPath()); }

fs::path ExecutableDir(const char* argv0) {
  const fs::path running = ExecutablePath(argv0), started = StartedPath(argv0);
  std::error_code error;
  // A link to the program in a game folder: the folder the link lies in.
  if (!running.empty() && !started.empty() && fs::equivalent(started, running, error)) {
    fs::path folder = fs::canonical(started.parent_path(), error);
    if (!error && fs::is_directory(folder / "interface", error)) return folder;
  }
  return running.parent_path();
}
