// Helpers shared by the tests on every system: temporary folders, files, the
// program-wide layout state, streams of generated text and of reads that
// fail. LinuxTestSupport.h and WindowsTestSupport.h hold what each system
// does its own way.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ios>
#include <iterator>
#include <random>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <vector>

#include "Ident.h"

namespace test {

namespace fs = std::filesystem;

// A fresh folder in base (the system's temporary folder unless given),
// removed with its contents at the end of the test or benchmark. Its mode is
// 0755 so that an unprivileged child can reach what lies in it.
class TempDir {
 public:
  explicit TempDir(const fs::path& base = fs::temp_directory_path()) {
    std::random_device random;
    for (int tries = 0; path_.empty(); ++tries) {
      const fs::path path = base / ("tavrin-test-" + std::to_string(random()));
      if (fs::create_directory(path)) path_ = path;
      if (tries == 100) throw std::runtime_error("cannot make a folder in " + base.string());
    }
    fs::permissions(path_, fs::perms(0755));
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    // Give back every right first: a test may have taken some away.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
      if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }
  fs::path operator/(const fs::path& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// A stream buffer that serves pieces of text, each repeated many times,
// without holding more than one buffer of it.
class GeneratedBuf : public std::streambuf {
 public:
  struct Piece {
    std::string text;
    std::uint64_t times;
  };
  explicit GeneratedBuf(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}

 protected:
  int_type underflow() override {
    std::size_t filled = 0;
    while (filled < sizeof buffer_ && piece_ < pieces_.size()) {
      const Piece& piece = pieces_[piece_];
      const std::uint64_t total = piece.text.size() * piece.times;
      if (offset_ == total) {
        ++piece_;
        offset_ = 0;
        continue;
      }
      const std::size_t at = static_cast<std::size_t>(offset_ % piece.text.size());
      std::size_t n = std::min<std::uint64_t>(sizeof buffer_ - filled, total - offset_);
      if (piece.text.size() == 1) {
        std::memset(buffer_ + filled, piece.text[0], n);
      } else {
        n = std::min(n, piece.text.size() - at);
        std::memcpy(buffer_ + filled, piece.text.data() + at, n);
      }
      filled += n;
      offset_ += n;
    }
    if (filled == 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + filled);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  std::vector<Piece> pieces_;
  std::size_t piece_ = 0;
  std::uint64_t offset_ = 0;
  char buffer_[1 << 16];
};

// A stream buffer whose reads fail after the given bytes, as a disk that
// cannot be read.
class FailingBuf : public std::streambuf {
 public:
  explicit FailingBuf(std::string bytes) : bytes_(std::move(bytes)) {
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("read failed"); }

 private:
  std::string bytes_;
};

// Writes the file, making its folder first when it is missing.
inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in a folder, sorted, to see that a save left nothing behind.
inline std::string Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string all;
  for (const std::string& name : names) all += name + ";";
  return all;
}

// The program-wide layout state as at start: the list not yet read, every
// placement field at its start value.
inline void ResetLayout() {
  LayoutLoaded = false;
  ClearButtonLayout();
}

// What a program run to its end left.
struct TRun {
  int Status;  // the exit status, -1 when the program did not exit
  std::string Out, Err;
};

// The message of the exception that fn throws, or "" when it throws none.
template <class Fn>
std::string ErrorText(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace test
