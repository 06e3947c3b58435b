// The workbench's queries over large menus: where a button is used, what
// opens a page, the whole check of the menu's problems, the check of one
// page after one of its cells is edited, and what differs from a default
// menu (a page's mark in the page list, and every page counted). Each pass is measured beside
// the least it can cost: one plain pass over the same records' bytes.
//
// The menus are copies of the default menu's records (bench/LargeMenu.h),
// whose references all hold: the check finds nothing and keeps nothing, as
// in a sound menu, and a button lies on one page in 68.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "BenchDemo.h"
#include "BenchScratch.h"
#include "LargeMenu.h"
#include "MenuDifferences.h"
#include "MenuProblems.h"
#include "MenuUses.h"

namespace fs = std::filesystem;

namespace {

// The large menu of n pages and n buttons, made once.
const TCommButtonMenu& LargeMenu(std::int64_t n) {
  static std::map<std::int64_t, TCommButtonMenu> menus;
  const auto found = menus.find(n);
  if (found != menus.end()) return found->second;
  const fs::path game = Scratch() / ("menu-" + std::to_string(n));
  fs::create_directories(game);
  fs::copy(Demo().Interface(), game / "interface", fs::copy_options::recursive);
  WriteLargeMenu(game, static_cast<std::int32_t>(n), static_cast<std::int32_t>(n));
  TCommButtonMenu& menu = menus[n];
  menu.LoadFromFile(game / "interface" / MenuFileName);
  fs::remove_all(game);
  return menu;
}

// Equal counts doubling up to a million each, with the cost per record
// fitted.
void LargeMenus(benchmark::internal::Benchmark* b) {
  b->ArgName("records");
  for (std::int64_t n : {125'000, 250'000, 500'000, 1'000'000}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

// The sum of the bytes of count records from first, 8 at a time.
template <class T>
std::uint64_t PlainPass(const T& first, int count) {
  const auto* bytes = reinterpret_cast<const char*>(&first);
  const std::size_t size = sizeof(T) * static_cast<std::size_t>(count);
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    sum += word;
  }
  return sum;
}

void Account(benchmark::State& state, std::size_t bytesPerIteration) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytesPerIteration));
  state.SetComplexityN(state.range(0));
}

std::size_t PageBytes(const TCommButtonMenu& menu) { return sizeof(TCommPage) * std::size_t(menu.PageCount()); }
std::size_t ButtonBytes(const TCommButtonMenu& menu) { return sizeof(TCommButton) * std::size_t(menu.ButtonCount()); }

// The places of button 1 ("Move" in the default menu).
void BM_ButtonPlaces(benchmark::State& state) {
  const TCommButtonMenu& menu = LargeMenu(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ButtonPlaces(menu, 1));
  Account(state, PageBytes(menu));
}
BENCHMARK(BM_ButtonPlaces)->Apply(LargeMenus);

void BM_PlainPassOverPages(benchmark::State& state) {
  const TCommButtonMenu& menu = LargeMenu(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(PlainPass(menu.Pages(0), menu.PageCount()));
  Account(state, PageBytes(menu));
}
BENCHMARK(BM_PlainPassOverPages)->Apply(LargeMenus);

// The openers of page 2, which some buttons open and whose children are
// many.
void BM_PageOpeners(benchmark::State& state) {
  const TCommButtonMenu& menu = LargeMenu(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(PageOpeners(menu, 2));
  Account(state, PageBytes(menu) + ButtonBytes(menu));
}
BENCHMARK(BM_PageOpeners)->Apply(LargeMenus);

// Every record's problems, ImageIndex against three sheets.
void BM_CheckAll(benchmark::State& state) {
  const TCommButtonMenu& menu = LargeMenu(state.range(0));
  TMenuProblems problems({{"Amer", 300}, {"Arab", 300}, {"Rus", 300}});
  for (auto _ : state) {
    problems.CheckAll(menu);
    benchmark::DoNotOptimize(problems.Count());
  }
  Account(state, PageBytes(menu) + ButtonBytes(menu));
}
BENCHMARK(BM_CheckAll)->Apply(LargeMenus);

void BM_PlainPassOverRecords(benchmark::State& state) {
  const TCommButtonMenu& menu = LargeMenu(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(PlainPass(menu.Pages(0), menu.PageCount()));
    benchmark::DoNotOptimize(PlainPass(menu.Buttons(0), menu.ButtonCount()));
  }
  Account(state, PageBytes(menu) + ButtonBytes(menu));
}
BENCHMARK(BM_PlainPassOverRecords)->Apply(LargeMenus);

// A cell of a page in the middle of the million set to a button already on
// the page's variant, and back, each followed by the check of that page.
void BM_CheckPageAfterEdit(benchmark::State& state) {
  TCommButtonMenu menu;
  const TCommButtonMenu& large = LargeMenu(1'000'000);
  TRecords<TCommPage> pages(&large.Pages(0), &large.Pages(0) + large.PageCount());
  TRecords<TCommButton> buttons(&large.Buttons(0), &large.Buttons(0) + large.ButtonCount());
  menu.Assign(std::move(pages), std::move(buttons));
  TMenuProblems problems;
  problems.CheckAll(menu);
  const int page = menu.PageCount() / 2;
  const auto& cells = menu.Pages(page).Cells[0];
  int placed = 0;
  while (cells[placed / SlotCount][placed % SlotCount] == 0) ++placed;
  const std::int16_t values[2] = {cells[8][1], cells[placed / SlotCount][placed % SlotCount]};
  int edit = 0;
  for (auto _ : state) {
    menu.Pages(page).Cells[0][8][1] = values[++edit % 2];
    problems.CheckPage(menu, page);
    benchmark::DoNotOptimize(problems.Count());
  }
}
BENCHMARK(BM_CheckPageAfterEdit)->Unit(benchmark::kNanosecond);

// The million pages compared with a default menu of as many pages (the
// game's has 68, which leaves nothing to measure), in which every 100th
// page has a slot of its own: one page in a hundred differs.
const TCommButtonMenu& MillionPages() { return LargeMenu(1'000'000); }
const TMenuDifferences& MillionDifferences() {
  static const TMenuDifferences differences = [] {
    const TCommButtonMenu& large = MillionPages();
    TRecords<TCommPage> pages(&large.Pages(0), &large.Pages(0) + large.PageCount());
    for (std::size_t p = 0; p < pages.size(); p += 100) ++pages[p].Cells[2][7][1];
    TCommButtonMenu stock;
    stock.Assign(std::move(pages), {});
    return TMenuDifferences(std::move(stock));
  }();
  return differences;
}

// What the page list asks as it draws a page's line: whether the page
// differs, for a page that does.
void BM_PageMark(benchmark::State& state) {
  const TCommButtonMenu& menu = MillionPages();
  const TMenuDifferences& differences = MillionDifferences();
  const int page = menu.PageCount() / 2;
  for (auto _ : state) benchmark::DoNotOptimize(differences.Page(menu, page).Count() > 0);
}
BENCHMARK(BM_PageMark)->Unit(benchmark::kNanosecond);

// Every page compared: how many differ.
void BM_DifferingPagesCounted(benchmark::State& state) {
  const TCommButtonMenu& menu = MillionPages();
  const TMenuDifferences& differences = MillionDifferences();
  for (auto _ : state) {
    int differing = 0;
    for (int page = 0; page < menu.PageCount(); ++page) differing += differences.Page(menu, page).Count() > 0;
    benchmark::DoNotOptimize(differing);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * PageBytes(menu)));
}
BENCHMARK(BM_DifferingPagesCounted)->Unit(benchmark::kMillisecond);

}  // namespace
