#pragma once

#include <filesystem>
#include <memory>

class TApplication;
struct TSaveOutcome;
class TIconPreload;

// The program's run from the creation of the main window to the save at
// exit: the window is created (its start-up errors shown in the error box),
// shown, and runs until it is closed or a termination signal arrives; it is
// then destroyed, and the menu is saved. What the save cannot settle alone
// (the menu file changed on disk, a failed save) is asked in message boxes,
// or, when a signal ended the run and nobody may be left to answer, settled
// as TSaveChoices does: the run's menu goes to a copy. Should the display's
// connection break, Qt ends the process from inside the loop; the save then
// runs from an exit hook, in the same way. What went wrong is written to
// standard error. A signal that stops the start-up's reading ends the run at once: the
// window is not shown and nothing is saved. icons: the sheets being cut
// ahead, if they are. Returns the process's exit code: 1 when the menu file does
// not hold the run's menu though it should, else 0.
int RunProgram(TApplication& app, const std::filesystem::path& appDir, std::unique_ptr<TIconPreload> icons = nullptr);

// Tells on standard error where a session's save left the run's menu when
// not in its menu file, and why; returns the exit status that this asks
// for: 1 then, else 0.
int ReportSessionEnd(const TSaveOutcome& outcome);
