/*
 * Registers the core's windows with the window registry, each under a name with a factory that
 * creates it when it is needed. The help dialog and the admin windows register through their own
 * functions.
 */
#include "corewindows.h"

#include "admin/adminwindows.h"
#include "controls/helpdialog.h"
#include "online/configurazioneassistenza.h"
#include "online/frmabout.h"
#include "online/orvix.h"
#include "online/plumedo.h"
#include "ui/windowregistry.h"
#include "ui/windowsteps.h"

void registerCoreWindows() {
  // The login window, the frame and the upgrade window are created by the start-up itself.
  WindowRegistry &registry = WindowRegistry::instance();
  HelpDialog::registerWindow();
  registerAdminWindows();
  // Plumedo also gets a menu entry whose steps open the window and then call its LoadPage with a
  // page name.
  registry.registerWindow(
      QStringLiteral("Plumedo"), [] { return new Plumedo; },
      {{WindowOpener::menuEntry(QStringLiteral("mnLinkVuzavAdezid")),
        WindowSteps::open(WindowSteps::call("LoadPage", QStringLiteral("Documenti_Tipo.Asp"), true))}});
  registry.registerWindow(QStringLiteral("orvix"), [] { return new orvix; });
  registry.registerWindow(
      QStringLiteral("frmAbout"), [] { return new frmAbout; }, WindowRegistry::Kind::TopLevel);
  registry.registerWindow(
      QStringLiteral("Configurazione"), [] { return new ConfigurazioneAssistenza; },
      WindowRegistry::Kind::TopLevel);
}
