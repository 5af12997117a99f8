#include "adminwindows.h"

#include "admin/accesso.h"
#include "admin/conf_applicazione.h"
#include "admin/gestioneaccesso.h"
#include "admin/passwordpolicy.h"
#include "alerts/alerts.h"
#include "ui/windowregistry.h"

void registerAdminWindows() {
  WindowRegistry &registry = WindowRegistry::instance();
  // A window of its own: during a forced change the frame is not shown yet.
  registry.registerWindow(
      QStringLiteral("Accesso"), [] { return new Accesso; }, WindowRegistry::Kind::TopLevel);
  // The administration windows are not even created for an operator who is not a supervisor.
  registry.registerWindow(QStringLiteral("Gestione_Accesso"), []() -> QWidget * {
    return Admin::richiediSupervisore() ? new Gestione_Accesso : nullptr;
  });
  registry.registerWindow(QStringLiteral("Conf_Applicazione"), []() -> QWidget * {
    return Admin::richiediSupervisore() ? new Conf_Applicazione : nullptr;
  });
  installAlertHandlers();
}
