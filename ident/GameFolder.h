// Where a game folder keeps the files that the editor reads and writes: the
// one place of their names, for the editor, tavrin-menu and the demo maker.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>
#include <utility>

inline constexpr char MenuFileName[] = "CommButtons.dat";
inline constexpr char LayoutFileName[] = "Buttons.txt";

// The three icon sheets, one per faction.
enum class TSheet { American, Arabian, Russian };
inline constexpr std::array<TSheet, 3> Sheets = {TSheet::American, TSheet::Arabian, TSheet::Russian};

class TGameFolder {
 public:
  explicit TGameFolder(std::filesystem::path root) : FRoot(std::move(root)) {}

  const std::filesystem::path& Root() const { return FRoot; }
  // "interface", which holds all the rest.
  std::filesystem::path Interface() const { return FRoot / "interface"; }
  std::filesystem::path MenuFile() const { return Interface() / MenuFileName; }
  std::filesystem::path LayoutList() const { return Interface() / LayoutFileName; }
  // "interface/SGUI/<SheetFolder>/buttons.png".
  std::filesystem::path IconSheet(TSheet sheet) const {
    return Interface() / "SGUI" / SheetFolder(sheet) / "buttons.png";
  }
  // The folder of a sheet: "Amer", "Arab" or "Rus".
  static std::string_view SheetFolder(TSheet sheet) {
    constexpr std::string_view folders[] = {"Amer", "Arab", "Rus"};
    return folders[static_cast<int>(sheet)];
  }

 private:
  std::filesystem::path FRoot;
};
