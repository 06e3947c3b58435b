// The command-panel menu of the running program: the one session, the names
// by which the rest of the program reaches its store and its folder, and the
// routines of the store's lifetime. The store, its records and its file are
// in CommButtonMenu.h, the session in MenuSession.h.
#pragma once

#include <filesystem>

#include "CommButtonMenu.h"
#include "IdLookups.h"
#include "MenuSession.h"

// The program's session: the game folder's menu that the window shows.
extern TMenuSession MenuSession;
// Its store: null before InitCommButtons and after DoneCommButtons.
extern TCommButtonMenu* CommButtonMenu;
// <application folder>/interface, without a trailing separator; set by
// InitCommButtons. The menu file is InterfaceDir / MenuFileName, the layout
// list InterfaceDir / LayoutFileName.
extern std::filesystem::path InterfaceDir;

// Starts the program's session on the game folder appDir (TMenuSession::Start).
void InitCommButtons(const std::filesystem::path& appDir);
// The save of the program's session (TMenuSession::Save).
TSaveOutcome SaveCommButtons(TSaveChoices& choices);
// The shutdown step: the save, then the store, its journal and its lock are
// released. Does nothing when there is no store. Without choices, as where
// nobody can be asked.
TSaveOutcome DoneCommButtons(TSaveChoices& choices);
TSaveOutcome DoneCommButtons();
