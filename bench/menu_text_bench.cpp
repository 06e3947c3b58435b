// tavrin-menu's dump and apply of large menus, each beside the least their
// input and output can cost: a plain read of the same input bytes and a
// plain write of the same output bytes, in the same run.
//
//   dump:  load the menu file, write its text    beside  read the file's bytes, write the text's bytes
//   apply: read the text, parse it, save atomically  beside  stream the text's bytes, write and sync the file's
//
// Apply streams its text and syncs its file, and so does its floor, run
// before each apply in the same loop so that passing load falls on both;
// the apply's counters give the floor's time and apply's ratio to it.
//
// Two kinds of menu: a sound one (short names, every reference inside the
// counts, a third of the slots filled) of a million pages and a million
// buttons, and one whose record bytes run through every value (names of 50
// escaped bytes and tails, cells naming long names), a worst case for the
// text, of 125,000 of each. The files lie on a memory file system when
// there is one (/dev/shm), so that the disk does not blur the figures; this
// needs about 6 GB of memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "BenchScratch.h"
#include "CommPanelButtons.h"
#include "FileHandle.h"
#include "MenuTextReader.h"
#include "MenuTextWriter.h"

namespace fs = std::filesystem;

namespace {

enum TKind { Sound, Noise };

TCommButtonMenu MakeMenu(TKind kind, int count) {
  TRecords<TCommPage> pages(static_cast<std::size_t>(count));
  TRecords<TCommButton> buttons(static_cast<std::size_t>(count));
  if (kind == Noise) {
    char* bytes[] = {reinterpret_cast<char*>(pages.data()), reinterpret_cast<char*>(buttons.data())};
    const std::size_t sizes[] = {pages.size() * sizeof(TCommPage), buttons.size() * sizeof(TCommButton)};
    for (int part = 0; part < 2; ++part)
      for (std::size_t i = 0; i < sizes[part]; ++i) bytes[part][i] = static_cast<char>(i * 131 >> 3);
  } else {
    std::memset(pages.data(), 0, pages.size() * sizeof(TCommPage));
    std::memset(buttons.data(), 0, buttons.size() * sizeof(TCommButton));
    for (int i = 0; i < count; ++i) {
      TCommPage& page = pages[static_cast<std::size_t>(i)];
      page.Id = static_cast<std::uint16_t>(i % 70);
      page.Parent = static_cast<std::uint16_t>(i == 0 ? 0 : 1 + i % 60);
      page.Name.Assign("Page " + std::to_string(i + 1));
      for (int variant = 0; variant < VariantCount; ++variant)
        for (int k = 0; k < 6; ++k)
          page.Cells[variant][(i + 2 * k) % CellCount][k % 2] =
              static_cast<std::int16_t>(1 + (i * 7 + variant * 3 + k) % std::min(count, 30000));
      TCommButton& button = buttons[static_cast<std::size_t>(i)];
      button.Name.Assign("Button " + std::to_string(i + 1));
      button.ImageIndex = static_cast<std::uint16_t>(i % 300);
      button.Tech = static_cast<std::int16_t>(i % 73);
      if (button.Tech > 0) button.TechText.Assign(std::to_string(button.Tech));
      button.NextPage = static_cast<std::uint16_t>(i % 5 == 0 ? 1 + i % 68 : 0);
      button.Half = static_cast<std::uint8_t>(i % 2);
      button.IconId = static_cast<std::uint16_t>(i % 239);
      button.Param1 = static_cast<std::int16_t>(i % 757);
    }
  }
  TCommButtonMenu menu;
  menu.Assign(std::move(pages), std::move(buttons));
  return menu;
}

// A menu's file and text, on disk and in memory.
struct TFiles {
  fs::path Menu, Text;
  std::string MenuBytes, TextBytes;
};

const TFiles& Files(const benchmark::State& state) {
  static std::map<std::pair<int, int>, TFiles> all;
  const auto kind = static_cast<TKind>(state.range(0));
  const auto count = static_cast<int>(state.range(1));
  TFiles& files = all[{kind, count}];
  if (!files.MenuBytes.empty()) return files;
  const TCommButtonMenu menu = MakeMenu(kind, count);
  std::ostringstream menuBytes, textBytes;
  menu.SaveToStream(menuBytes);
  TMenuTextWriter(textBytes).Write(menu);
  files.MenuBytes = std::move(menuBytes).str();
  files.TextBytes = std::move(textBytes).str();
  const std::string name = (kind == Sound ? "sound-" : "noise-") + std::to_string(count);
  files.Menu = Scratch() / (name + ".dat");
  files.Text = Scratch() / (name + ".txt");
  std::ofstream(files.Menu, std::ios::binary).write(files.MenuBytes.data(), std::streamsize(files.MenuBytes.size()));
  std::ofstream(files.Text, std::ios::binary).write(files.TextBytes.data(), std::streamsize(files.TextBytes.size()));
  return files;
}

void Menus(benchmark::internal::Benchmark* b) {
  b->ArgNames({"noise", "records"})->Args({Sound, 1'000'000})->Args({Noise, 125'000});
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
}

void Account(benchmark::State& state, const TFiles& files) {
  state.counters["text_MB"] = static_cast<double>(files.TextBytes.size()) / 1e6;
  state.counters["file_MB"] = static_cast<double>(files.MenuBytes.size()) / 1e6;
}

// A plain read of the input's bytes into memory taken for them, and a plain
// write of the output's bytes from memory.
void PlainIO(benchmark::State& state, const TFiles& files, const fs::path& in, std::size_t inSize,
             const std::string& outBytes) {
  const fs::path out = Scratch() / "written";
  for (auto _ : state) {
    std::ifstream input(in, std::ios::binary);
    const auto bytes = std::make_unique_for_overwrite<char[]>(inSize);
    input.read(bytes.get(), static_cast<std::streamsize>(inSize));
    if (static_cast<std::size_t>(input.gcount()) != inSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(bytes.get());
    std::ofstream output(out, std::ios::binary | std::ios::trunc);
    output.write(outBytes.data(), static_cast<std::streamsize>(outBytes.size()));
    output.flush();
    if (!output) state.SkipWithError("short write");
  }
  Account(state, files);
}

void BM_Dump(benchmark::State& state) {
  const TFiles& files = Files(state);
  const fs::path out = Scratch() / "dumped.txt";
  for (auto _ : state) {
    TCommButtonMenu menu;
    std::ifstream in(files.Menu, std::ios::binary);
    menu.LoadFromStream(in);
    std::ofstream text(out, std::ios::binary | std::ios::trunc);
    TMenuTextWriter(text).Write(menu);
  }
  Account(state, files);
}
BENCHMARK(BM_Dump)->Apply(Menus);

void BM_DumpPlainIO(benchmark::State& state) {
  const TFiles& files = Files(state);
  PlainIO(state, files, files.Menu, files.MenuBytes.size(), files.TextBytes);
}
BENCHMARK(BM_DumpPlainIO)->Apply(Menus);

// The least apply's input and output can cost: the text read through a
// buffer of the most the reader reads at once, and the file's bytes written
// and synced to the disk, as a save does.
void ApplyFloor(benchmark::State& state, const TFiles& files) {
  constexpr std::size_t ReadBytes = std::size_t{1} << 20;
  std::ifstream input(files.Text, std::ios::binary);
  const auto buffer = std::make_unique_for_overwrite<char[]>(ReadBytes);
  std::size_t read = 0;
  while (input.read(buffer.get(), ReadBytes), input.gcount() > 0) {
    benchmark::DoNotOptimize(buffer.get());
    read += static_cast<std::size_t>(input.gcount());
  }
  if (read != files.TextBytes.size()) state.SkipWithError("short read");
  const fs::path out = Scratch() / "floor.dat";
  TFileHandle file(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file ||
      ::write(file.Get(), files.MenuBytes.data(), files.MenuBytes.size()) !=
          static_cast<ssize_t>(files.MenuBytes.size()) ||
      ::fsync(file.Get()) != 0 || !file.Close())
    state.SkipWithError("short write");
}

template <class Fn>
double Seconds(const Fn& fn) {
  const auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Apply alone is timed; its floor runs, untimed, before each apply.
void BM_Apply(benchmark::State& state) {
  const TFiles& files = Files(state);
  const fs::path out = Scratch() / "applied.dat";
  double floorSeconds = 0, applySeconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    floorSeconds += Seconds([&] { ApplyFloor(state, files); });
    state.ResumeTiming();
    applySeconds += Seconds([&] {
      std::ifstream text(files.Text, std::ios::binary);
      TCommButtonMenu menu;
      TMenuTextReader(text).Read(menu, [](std::size_t, const std::string&) {});
      menu.SaveToFile(out);
    });
  }
  state.counters["floor_ms"] = 1e3 * floorSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = applySeconds / floorSeconds;
  Account(state, files);
}
BENCHMARK(BM_Apply)->Apply(Menus);

// The menu file's own bytes read and written, the yardstick of the binary
// form.
void BM_FilePlainIO(benchmark::State& state) {
  const TFiles& files = Files(state);
  PlainIO(state, files, files.Menu, files.MenuBytes.size(), files.MenuBytes);
}
BENCHMARK(BM_FilePlainIO)->Apply(Menus);

}  // namespace
