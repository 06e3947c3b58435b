#pragma once

#include <filesystem>

class TApplication;

// The program's run from the creation of the main window to the save at
// exit: the window is created (its start-up errors shown in the error box),
// shown, and runs until it is closed or a termination signal arrives; it is
// then destroyed, and the menu is saved. What the save cannot settle alone
// (the menu file changed on disk, a failed save) is asked in message boxes,
// or, when a signal ended the run and nobody may be left to answer, settled
// as TSaveChoices does: the run's menu goes to a copy. Should the display's
// connection break, Qt ends the process from inside the loop; the save then
// runs from an exit hook, in the same way. What went wrong is written to
// standard error. Returns the process's exit code: 1 when the menu file does
// not hold the run's menu though it should, else 0.
int RunProgram(TApplication& app, const std::filesystem::path& appDir);
