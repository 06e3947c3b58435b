#include "SaveFile.h"

#include <charconv>

pid_t NewFileProcess(std::string_view name, std::string_view target) {
  if (!name.starts_with(target) || !name.ends_with(".new")) return 0;
  name = name.substr(target.size(), name.size() - target.size() - 4);  // ".<pid>.<n>"
  pid_t pid = 0;
  if (name.size() < 4 || name[0] != '.') return 0;
  const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), pid);
  if (error != std::errc() || pid <= 0 || *end != '.' || end + 1 == name.data() + name.size()) return 0;
  for (const char* c = end + 1; c != name.data() + name.size(); ++c)
    if (*c < '0' || *c > '9') return 0;
  return pid;
}
