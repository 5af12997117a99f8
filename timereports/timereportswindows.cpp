#include "timereportswindows.h"

#include "admin/passwordpolicy.h"
#include "amministrazionecronometri.h"
#include "cronometri.h"
#include "rapportinisettimana.h"
#include "ui/windowregistry.h"

void registerTimereportsWindows() {
  WindowRegistry &registry = WindowRegistry::instance();
  registry.registerWindow(QStringLiteral("Cronometri"), [] { return new Cronometri; });
  // Every operator's stopwatches: for supervisors only.
  registry.registerWindow(QStringLiteral("Amministrazione_Cronometri"), []() -> QWidget * {
    return Admin::richiediSupervisore() ? new Amministrazione_Cronometri : nullptr;
  });
  registry.registerWindow(QStringLiteral("RapportiniSettimana"), [] { return new RapportiniSettimana; });
}
