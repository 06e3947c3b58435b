// The store's lifetime: where the menu file lives, loading it or
// building the default at start, and replacing it atomically at exit.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

#include "CommPanelButtons.h"

TCommButtonMenu* CommButtonMenu = nullptr;
std::filesystem::path InterfaceDir;

namespace {

// True once InitCommButtons has loaded or built the store without error.
// After a failed load or build the save at exit is skipped, so that a
// damaged file is never replaced by an empty or partial store.
bool SaveAtExit = false;

[[noreturn]] void WriteError() { throw EMenuError("Stream write error"); }

// Writes everything to fd, retrying short writes; the number of bytes
// written, less than size only when the system reports an error.
std::size_t WriteAll(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, std::min<std::size_t>(size - done, 1 << 30));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// A buffered stream onto a file descriptor. A write that the system takes
// only in part makes the stream fail, so SaveToStream reports it.
class FileWriteBuf : public std::streambuf {
 public:
  explicit FileWriteBuf(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  std::streamsize xsputn(const char* data, std::streamsize count) override {
    const auto size = static_cast<std::size_t>(count);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
      std::memcpy(pptr(), data, size);
      pbump(static_cast<int>(size));
      return count;
    }
    if (!Drain()) return 0;
    if (size < sizeof buffer_) {
      std::memcpy(pptr(), data, size);
      pbump(static_cast<int>(size));
      return count;
    }
    return static_cast<std::streamsize>(WriteAll(fd_, data, size));
  }

  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    if (WriteAll(fd_, pbase(), size) != size) return false;
    setp(buffer_, buffer_ + sizeof buffer_);
    return true;
  }

  int fd_;
  char buffer_[1 << 16];
};

// The new file of a save: closed and removed unless the save kept it.
class NewFile {
 public:
  NewFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  int Fd() const { return fd_; }
  const std::filesystem::path& Path() const { return path_; }
  bool Close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }
  void Keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  int fd_;
  bool kept_ = false;
};

bool IsFolder(const std::filesystem::path& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Flushes a folder's entries to disk. Some file systems cannot, and the
// rename has already happened, so a failure here is not reported.
void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void TCommButtonMenu::LoadFromFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    BuildDefault(path.parent_path() / LayoutFileName);
    return;
  }
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file.is_open()) throw EMenuError("Cannot open file " + path.string());
  LoadFromStream(file);
}

void TCommButtonMenu::SaveToFile(const std::filesystem::path& path) const {
  const EMenuError cannotCreate("Cannot create file " + path.string());
  // A folder of that name stays as it is; the rename below would refuse it
  // too, but only after the whole body had been written.
  if (IsFolder(path)) throw cannotCreate;

  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::filesystem::path newPath;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    newPath = path;
    newPath += "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".new";
    fd = ::open(newPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) throw cannotCreate;
  }
  NewFile file(newPath, fd);

  FileWriteBuf buf(file.Fd());
  std::ostream out(&buf);
  SaveToStream(out);  // "Stream write error" on a short write
  if (::fsync(file.Fd()) != 0) WriteError();
  if (!file.Close()) WriteError();
  if (::rename(file.Path().c_str(), path.c_str()) != 0) throw cannotCreate;
  file.Keep();
  SyncFolder(folder);
}

std::filesystem::path ExecutableDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

void InitCommButtons(const std::filesystem::path& appDir) {
  InterfaceDir = appDir / "interface";
  SaveAtExit = false;
  delete std::exchange(CommButtonMenu, nullptr);
  CommButtonMenu = new TCommButtonMenu;
  CommButtonMenu->LoadFromFile(InterfaceDir / MenuFileName);
  SaveAtExit = true;
}

void InitCommButtons() { InitCommButtons(ExecutableDir()); }

void DoneCommButtons() {
  // Released when this function is left, also by the save's error.
  const std::unique_ptr<TCommButtonMenu> store(std::exchange(CommButtonMenu, nullptr));
  if (!store || !std::exchange(SaveAtExit, false)) return;
  std::error_code ignored;
  std::filesystem::create_directories(InterfaceDir, ignored);
  store->SaveToFile(InterfaceDir / MenuFileName);
}
