// Cutting the three demo sheets into icons, beside libspng's plain decode of
// the same files.
#include <benchmark/benchmark.h>
#include <spng.h>

#include <cstdio>
#include <memory>

#include "BenchDemo.h"
#include "IconSheet.h"

namespace {

void BM_LoadIconSheets(benchmark::State& state) {
  const TBenchDemo& demo = Demo();
  for (auto _ : state) {
    TPngImageList amer, arab, rus;
    LoadIconSheets(demo.Dir(), amer, arab, rus);
    benchmark::DoNotOptimize(rus.Count());
  }
}
BENCHMARK(BM_LoadIconSheets)->Unit(benchmark::kMillisecond);

// The same three files, each decoded whole into a buffer of 8-bit RGBA
// taken for it (not zeroed first), with tRNS applied as the editor does.
void BM_SpngDecodeSheets(benchmark::State& state) {
  const TBenchDemo& demo = Demo();
  for (auto _ : state) {
    for (const char* faction : {"Amer", "Arab", "Rus"}) {
      std::FILE* f = std::fopen(demo.Sheet(faction).c_str(), "rb");
      spng_ctx* ctx = spng_ctx_new(0);
      spng_set_png_file(ctx, f);
      std::size_t size = 0;
      spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
      const auto image = std::make_unique_for_overwrite<std::uint8_t[]>(size);
      if (spng_decode_image(ctx, image.get(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != SPNG_OK)
        state.SkipWithError("decode");
      benchmark::DoNotOptimize(image.get());
      spng_ctx_free(ctx);
      std::fclose(f);
    }
  }
}
BENCHMARK(BM_SpngDecodeSheets)->Unit(benchmark::kMillisecond);

}  // namespace
