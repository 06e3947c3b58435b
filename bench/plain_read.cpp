// The least that loading a menu file costs: the whole file read with one
// read into memory new to the process. Prints the time it took, in
// milliseconds, and the peak resident memory in KiB. The yardstick of the
// large menu's start-up (bench/startup --large).
//
//   plain_read FILE
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plain_read FILE\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return 1;
  const auto size = static_cast<std::size_t>(info.st_size);
  const auto bytes = std::make_unique_for_overwrite<char[]>(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, bytes.get() + done, size - done);
    if (n <= 0) return 1;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.1f %ld\n", ms, usage.ru_maxrss);
  return 0;
}
