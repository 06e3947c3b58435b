// The store's lifetime: where the menu file lives, loading it or
// building the default at start, and replacing it atomically at exit.
#include <fstream>
#include <memory>
#include <utility>

#include "CommPanelButtons.h"
#include "ExecutablePath.h"
#include "SaveFile.h"

TCommButtonMenu* CommButtonMenu = nullptr;
std::filesystem::path InterfaceDir;

namespace {

// True once InitCommButtons has loaded or built the store without error.
// After a failed load or build the save at exit is skipped, so that a
// damaged file is never replaced by an empty or partial store.
bool SaveAtExit = false;

}  // namespace

void TCommButtonMenu::LoadFromFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    BuildDefault(path.parent_path() / LayoutFileName);
    return;
  }
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file.is_open()) throw EMenuError(MenuCannotOpenFile, path);
  LoadFromStream(file);
}

void TCommButtonMenu::SaveToFile(const std::filesystem::path& path) const {
  TSaveFile file(path);
  if (!file.IsOpen()) throw EMenuError(MenuCannotCreateFile, path);
  SaveToStream(file.Stream());  // "Stream write error" on a short write
  switch (file.Commit()) {
    case TSaveFile::TCommit::Done: return;
    case TSaveFile::TCommit::WriteFailed: throw EMenuError(MenuStreamWriteError);
    case TSaveFile::TCommit::ReplaceFailed: throw EMenuError(MenuCannotCreateFile, path);
  }
}

std::filesystem::path ExecutableDir(const char* argv0) { return ExecutablePath(argv0).parent_path(); }

void InitCommButtons(const std::filesystem::path& appDir) {
  SaveAtExit = false;
  delete std::exchange(CommButtonMenu, nullptr);
  // Never a folder relative to wherever the program happens to run.
  if (appDir.empty()) throw EMenuError(MenuNoProgramFolder);
  InterfaceDir = appDir / "interface";
  CommButtonMenu = new TCommButtonMenu;
  CommButtonMenu->LoadFromFile(InterfaceDir / MenuFileName);
  SaveAtExit = true;
}

void DoneCommButtons() {
  // Released when this function is left, also by the save's error.
  const std::unique_ptr<TCommButtonMenu> store(std::exchange(CommButtonMenu, nullptr));
  if (!store || !std::exchange(SaveAtExit, false)) return;
  std::error_code ignored;
  std::filesystem::create_directories(InterfaceDir, ignored);
  store->SaveToFile(InterfaceDir / MenuFileName);
}

void DiscardCommButtons() {
  SaveAtExit = false;
  DoneCommButtons();
}
