#pragma once

#include <filesystem>
#include <memory>

class TApplication;
class TIconPreload;

// The program's run from the creation of the main window to the save at
// exit: the window is created (its start-up errors shown in the error box),
// shown, and runs until it is closed or a termination signal arrives; it is
// then destroyed, and the menu is saved. A failed save is shown in a message
// box, or only written to standard error when a signal ended the run and
// nobody may be left to close a box. A signal that stops the start-up's
// reading ends the run at once: the window is not shown and nothing is
// saved. icons: the sheets being cut ahead, if they are. Returns the
// process's exit code.
int RunProgram(TApplication& app, const std::filesystem::path& appDir, std::unique_ptr<TIconPreload> icons = nullptr);
