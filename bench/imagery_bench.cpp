// Slicing the three demo sheets against libspng's plain decode of the same
// files, and composing a worst-case preview against copying its 36 icons.
#include <benchmark/benchmark.h>
#include <spng.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DemoGame.h"
#include "IconSheet.h"
#include "PagePreview.h"

namespace {

// A demo game folder written once per run, removed at the end.
class TDemoGame {
 public:
  TDemoGame() {
    std::string name = (std::filesystem::temp_directory_path() / "tavrin-bench-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    Dir = name;
    WriteDemoGame(Dir);
  }
  ~TDemoGame() { std::filesystem::remove_all(Dir); }
  std::filesystem::path Sheet(const char* faction) const { return Dir / "interface" / "SGUI" / faction / "buttons.png"; }
  std::filesystem::path Dir;
};

const TDemoGame& Demo() {
  static const TDemoGame demo;
  return demo;
}

void BM_LoadButtonIcons(benchmark::State& state) {
  const TDemoGame& demo = Demo();
  for (auto _ : state) {
    TPngImageList amer, arab, rus;
    LoadButtonIcons(demo.Dir, amer, arab, rus);
    benchmark::DoNotOptimize(rus.Count());
  }
}
BENCHMARK(BM_LoadButtonIcons)->Unit(benchmark::kMillisecond);

// The same three files, each decoded whole into one 8-bit RGBA buffer.
void BM_SpngDecodeSheets(benchmark::State& state) {
  const TDemoGame& demo = Demo();
  for (auto _ : state) {
    for (const char* faction : {"Amer", "Arab", "Rus"}) {
      std::FILE* f = std::fopen(demo.Sheet(faction).c_str(), "rb");
      spng_ctx* ctx = spng_ctx_new(0);
      spng_set_png_file(ctx, f);
      std::size_t size = 0;
      spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
      std::vector<std::uint8_t> image(size);
      if (spng_decode_image(ctx, image.data(), size, SPNG_FMT_RGBA8, 0) != SPNG_OK) state.SkipWithError("decode");
      benchmark::DoNotOptimize(image.data());
      spng_ctx_free(ctx);
      std::fclose(f);
    }
  }
}
BENCHMARK(BM_SpngDecodeSheets)->Unit(benchmark::kMillisecond);

// Page 1 and page 2 (its child) with all 18 slots of variant 1 filled, each
// slot with its own icon of the American demo sheet; page 3, another child
// of page 1, empty.
struct TWorstCase {
  TWorstCase() {
    LoadIconSheet(Demo().Sheet("Amer"), Icons);
    TCommPage pages[3];
    TCommButton buttons[36];
    std::memset(pages, 0, sizeof pages);
    std::memset(buttons, 0, sizeof buttons);
    for (int i = 0; i < 36; ++i) {
      buttons[i].ImageIndex = static_cast<std::uint16_t>(i * 7);
      pages[i / 18].Cells[1][i % 18 / 2][i % 2] = static_cast<std::int16_t>(i + 1);
    }
    pages[1].Parent = pages[2].Parent = 1;
    std::string bytes(8, '\0');
    const std::int32_t counts[] = {3, 36};
    std::memcpy(bytes.data(), counts, sizeof counts);
    bytes.append(reinterpret_cast<const char*>(pages), sizeof pages);
    bytes.append(reinterpret_cast<const char*>(buttons), sizeof buttons);
    std::istringstream in(bytes);
    Menu.LoadFromStream(in);
  }
  TPngImageList Icons;
  TCommButtonMenu Menu;
};

const TWorstCase& Worst() {
  static const TWorstCase worst;
  return worst;
}

// Page 2 over its full parent; the parent's icons, all covered, are left
// out.
void BM_ComposePreview(benchmark::State& state) {
  const TWorstCase& w = Worst();
  static TPreviewImage canvas;
  for (auto _ : state) {
    ComposePreview(canvas, w.Menu, w.Menu.Pages(1), 1, w.Icons);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComposePreview);

// The full parent at half alpha beneath the empty page 3.
void BM_ComposeParentOnly(benchmark::State& state) {
  const TWorstCase& w = Worst();
  static TPreviewImage canvas;
  for (auto _ : state) {
    ComposePreview(canvas, w.Menu, w.Menu.Pages(2), 1, w.Icons);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ComposeParentOnly);

// The bytes of the same 36 icons copied into one buffer.
void BM_Copy36Icons(benchmark::State& state) {
  const TWorstCase& w = Worst();
  static TIconImage copies[36];
  for (auto _ : state) {
    for (int i = 0; i < 36; ++i) std::memcpy(&copies[i], &w.Icons.Image(i * 7), sizeof(TIconImage));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Copy36Icons);

}  // namespace
