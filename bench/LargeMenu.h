// A large menu for the benchmarks, made of copies of the default menu's
// records: the default menu built from a game folder's layout list, its
// pages and then its buttons repeated in order up to the counts wanted, in a
// menu file or straight in a store. Every
// reference of a copy stays valid, as it names one of the first pages or
// buttons.
#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "CommPanelButtons.h"

// Gives the store the large menu of <gameDir>/interface/Buttons.txt.
inline void AssignLargeMenu(TCommButtonMenu& store, const std::filesystem::path& gameDir, int pages, int buttons) {
  TCommButtonMenu menu;
  menu.BuildDefault(gameDir / "interface" / LayoutFileName);
  TRecords<TCommPage> pageRecords(static_cast<std::size_t>(pages));
  TRecords<TCommButton> buttonRecords(static_cast<std::size_t>(buttons));
  for (int i = 0; i < pages; ++i) pageRecords[static_cast<std::size_t>(i)] = menu.Pages(i % menu.PageCount());
  for (int i = 0; i < buttons; ++i) buttonRecords[static_cast<std::size_t>(i)] = menu.Buttons(i % menu.ButtonCount());
  store.Assign(std::move(pageRecords), std::move(buttonRecords));
}

// Writes <gameDir>/interface/CommButtons.dat from <gameDir>/interface/Buttons.txt.
inline void WriteLargeMenu(const std::filesystem::path& gameDir, std::int32_t pages, std::int32_t buttons) {
  const std::filesystem::path interface = gameDir / "interface";
  TCommButtonMenu menu;
  menu.BuildDefault(interface / LayoutFileName);
  std::ofstream out(interface / MenuFileName, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(&pages), sizeof pages);
  out.write(reinterpret_cast<const char*>(&buttons), sizeof buttons);
  for (std::int32_t i = 0; i < pages; ++i)
    out.write(reinterpret_cast<const char*>(&menu.Pages(i % menu.PageCount())), sizeof(TCommPage));
  for (std::int32_t i = 0; i < buttons; ++i)
    out.write(reinterpret_cast<const char*>(&menu.Buttons(i % menu.ButtonCount())), sizeof(TCommButton));
  if (!out.flush()) throw std::runtime_error("cannot write the large menu into " + interface.string());
}
