#include "CommPanelButtons.h"

// In this order: the session publishes its store and folder under the two
// names, which must exist first.
TCommButtonMenu* CommButtonMenu = nullptr;
std::filesystem::path InterfaceDir;
TMenuSession MenuSession(CommButtonMenu, InterfaceDir);

void InitCommButtons(const std::filesystem::path& appDir) { MenuSession.Start(appDir); }

TSaveOutcome SaveCommButtons(TSaveChoices& choices) { return MenuSession.Save(choices); }

TSaveOutcome DoneCommButtons(TSaveChoices& choices) { return MenuSession.Done(choices); }

TSaveOutcome DoneCommButtons() {
  TSaveChoices nobody;
  return DoneCommButtons(nobody);
}
