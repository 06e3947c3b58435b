// The menu file's body read and written by the store, beside the same bytes
// read and written with plain stream calls; and the default menu built from
// the demo layout list, beside reading that list's bytes.
//
// The files lie on a memory file system when there is one (/dev/shm), so
// that the disk's writeback does not blur the figures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchDemo.h"
#include "BenchScratch.h"
#include "CommPanelButtons.h"

namespace fs = std::filesystem;

namespace {

// A complete menu file of the given counts whose record bytes run through
// every value, and a copy of its bytes in memory.
struct TMenuFile {
  fs::path Path;
  std::vector<char> Bytes;
};

const TMenuFile& MenuFile(std::int32_t pages, std::int32_t buttons) {
  static std::map<std::pair<std::int32_t, std::int32_t>, TMenuFile> files;
  TMenuFile& file = files[{pages, buttons}];
  if (!file.Bytes.empty()) return file;
  const std::size_t body =
      std::size_t{199} * static_cast<std::size_t>(pages) + std::size_t{117} * static_cast<std::size_t>(buttons);
  file.Bytes.resize(8 + body);
  std::memcpy(file.Bytes.data(), &pages, 4);
  std::memcpy(file.Bytes.data() + 4, &buttons, 4);
  for (std::size_t i = 0; i < body; ++i) file.Bytes[8 + i] = static_cast<char>(i * 131 >> 3);
  file.Path = Scratch() / ("menu-" + std::to_string(pages) + "-" + std::to_string(buttons) + ".dat");
  std::ofstream(file.Path, std::ios::binary).write(file.Bytes.data(), static_cast<std::streamsize>(file.Bytes.size()));
  return file;
}

// The default menu's counts.
void DefaultMenu(benchmark::internal::Benchmark* b) {
  b->ArgNames({"pages", "buttons"})->Args({68, 239})->Unit(benchmark::kMicrosecond);
}

// Equal counts doubling up to a million each, with the cost per record
// fitted. Where memory is new to the process, its first touch (a page fault
// per page) is most of a load's cost, for the plain read as much as for the
// store.
void LargeMenus(benchmark::internal::Benchmark* b) {
  b->ArgNames({"pages", "buttons"});
  for (std::int64_t n : {125'000, 250'000, 500'000, 1'000'000}) b->Args({n, n});
  b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void Account(benchmark::State& state, const TMenuFile& file) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Bytes.size()));
  state.SetComplexityN(state.range(0) + state.range(1));
}

const TMenuFile& FileOf(const benchmark::State& state) {
  return MenuFile(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
}

void BM_LoadFromStream(benchmark::State& state) {
  const TMenuFile& file = FileOf(state);
  TCommButtonMenu menu;
  for (auto _ : state) {
    std::ifstream in(file.Path, std::ios::binary);
    menu.LoadFromStream(in);
    benchmark::DoNotOptimize(menu.ButtonCount());
  }
  Account(state, file);
}
BENCHMARK(BM_LoadFromStream)->Apply(DefaultMenu);
BENCHMARK(BM_LoadFromStream)->Apply(LargeMenus);

// The program's own load: the menu file opened and read whole into a new
// store, with the fingerprint of its bytes.
void BM_LoadFromFile(benchmark::State& state) {
  const TMenuFile& file = FileOf(state);
  for (auto _ : state) {
    TCommButtonMenu menu;
    benchmark::DoNotOptimize(menu.LoadFromFile(file.Path));
  }
  Account(state, file);
}
BENCHMARK(BM_LoadFromFile)->Apply(DefaultMenu);
BENCHMARK(BM_LoadFromFile)->Apply(LargeMenus);

// The counts, then the rest of the file with one read into memory taken for
// it, and that memory given back.
void BM_PlainRead(benchmark::State& state) {
  const TMenuFile& file = FileOf(state);
  const std::size_t body = file.Bytes.size() - 8;
  for (auto _ : state) {
    std::ifstream in(file.Path, std::ios::binary);
    char counts[8];
    in.read(counts, sizeof counts);
    const auto records = std::make_unique_for_overwrite<char[]>(body);
    in.read(records.get(), static_cast<std::streamsize>(body));
    if (static_cast<std::size_t>(in.gcount()) != body) state.SkipWithError("short read");
    benchmark::DoNotOptimize(records.get());
  }
  Account(state, file);
}
BENCHMARK(BM_PlainRead)->Apply(DefaultMenu);
BENCHMARK(BM_PlainRead)->Apply(LargeMenus);

void BM_SaveToStream(benchmark::State& state) {
  const TMenuFile& file = FileOf(state);
  TCommButtonMenu menu;
  {
    std::ifstream in(file.Path, std::ios::binary);
    menu.LoadFromStream(in);
  }
  const fs::path out = Scratch() / "saved.dat";
  for (auto _ : state) {
    std::ofstream stream(out, std::ios::binary | std::ios::trunc);
    menu.SaveToStream(stream);
  }
  Account(state, file);
}
BENCHMARK(BM_SaveToStream)->Apply(DefaultMenu);
BENCHMARK(BM_SaveToStream)->Apply(LargeMenus);

// The same bytes from memory with one write.
void BM_PlainWrite(benchmark::State& state) {
  const TMenuFile& file = FileOf(state);
  const fs::path out = Scratch() / "written.dat";
  for (auto _ : state) {
    std::ofstream stream(out, std::ios::binary | std::ios::trunc);
    stream.write(file.Bytes.data(), static_cast<std::streamsize>(file.Bytes.size()));
    stream.flush();
    if (!stream) state.SkipWithError("short write");
  }
  Account(state, file);
}
BENCHMARK(BM_PlainWrite)->Apply(DefaultMenu);
BENCHMARK(BM_PlainWrite)->Apply(LargeMenus);

// The program's own save: a new file beside the old, written, flushed to
// the disk and renamed over it, with the fingerprint of what it wrote.
void BM_SaveToFile(benchmark::State& state) {
  const TMenuFile& file = FileOf(state);
  TCommButtonMenu menu;
  menu.LoadFromFile(file.Path);
  const fs::path out = Scratch() / "saved.dat";
  for (auto _ : state) menu.SaveToFile(out);
  Account(state, file);
}
BENCHMARK(BM_SaveToFile)->Apply(DefaultMenu);
BENCHMARK(BM_SaveToFile)->Apply(LargeMenus);

// The same bytes with one write to a new file, flushed to the disk and
// renamed over the old one: the least a save that keeps the old file whole
// does.
void BM_PlainSave(benchmark::State& state) {
  const TMenuFile& file = FileOf(state);
  const fs::path out = Scratch() / "written.dat", fresh = Scratch() / "written.new";
  for (auto _ : state) {
    {
      std::ofstream stream(fresh, std::ios::binary | std::ios::trunc);
      stream.write(file.Bytes.data(), static_cast<std::streamsize>(file.Bytes.size()));
      stream.flush();
      if (!stream) state.SkipWithError("short write");
    }
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) state.SkipWithError("no fsync");
    ::close(fd);
    fs::rename(fresh, out);
  }
  Account(state, file);
}
BENCHMARK(BM_PlainSave)->Apply(DefaultMenu);
BENCHMARK(BM_PlainSave)->Apply(LargeMenus);

// The layout list is read once per run; clearing the flag lets each
// iteration read it again. Every line sets the same fields each time, so
// every iteration builds the same menu.
void BM_BuildDefault(benchmark::State& state) {
  const fs::path layout = Demo().Interface() / LayoutFileName;
  TCommButtonMenu menu;
  for (auto _ : state) {
    LayoutLoaded = false;
    menu.BuildDefault(layout);
    benchmark::DoNotOptimize(menu.PageCount());
  }
}
BENCHMARK(BM_BuildDefault)->Unit(benchmark::kMicrosecond);

// The layout list's bytes read with one plain stream read.
void BM_ReadLayoutBytes(benchmark::State& state) {
  const fs::path layout = Demo().Interface() / LayoutFileName;
  const auto size = static_cast<std::size_t>(fs::file_size(layout));
  for (auto _ : state) {
    std::ifstream in(layout, std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_ReadLayoutBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
