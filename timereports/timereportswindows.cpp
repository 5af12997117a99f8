/*
 * Registers each time-report window with the shared window registry under a name, paired with a
 * factory lambda that builds it. Only Rapportini gets openers: a menu entry calls show and a
 * toolbar button calls showNormal, and each first sets OpenFromScadenze to false, then calls
 * Restore_Object_Position. PraticheSelezione alone is registered as a top-level kind.
 */
#include "timereportswindows.h"

#include "inspratica.h"
#include "pratiche.h"
#include "praticheselezione.h"
#include "admin/passwordpolicy.h"
#include "amministrazionecronometri.h"
#include "cronometri.h"
#include "rapportiniingiornata.h"
#include "rapportinisettimana.h"
#include "timereports/rapportini.h"
#include "timereports/rapportinivalidazione.h"
#include "ui/windowregistry.h"
#include "ui/windowsteps.h"

// The registry receives factories, not windows, so nothing is built while registering.
void registerTimereportsWindows() {
  using namespace WindowSteps;
  WindowRegistry &registry = WindowRegistry::instance();
  // The menu and the toolbar open the full window, working for nobody else.
  registry.registerWindow(QStringLiteral("Rapportini"), [] { return new Rapportini; },
                          {{WindowOpener::menuEntry(QStringLiteral("InserimentoRapportino")),
                            show(set("OpenFromScadenze", false), call("Restore_Object_Position"))},
                           {WindowOpener::toolbarButton(QStringLiteral("Rapportini")),
                            showNormal(set("OpenFromScadenze", false), call("Restore_Object_Position"))}});
  // No opener is given here, so neither menu nor toolbar opens the validation window through this
  // call.
  registry.registerWindow(QStringLiteral("Rapportini_Validazione"),
                          [] { return new Rapportini_Validazione; });
  registry.registerWindow(QStringLiteral("Pratiche"), [] { return new Pratiche; });
  registry.registerWindow(QStringLiteral("insPratica"), [] { return new insPratica; });
  registry.registerWindow(
      QStringLiteral("PraticheSelezione"), [] { return new PraticheSelezione; },
      WindowRegistry::Kind::TopLevel);
  registry.registerWindow(QStringLiteral("Cronometri"), [] { return new Cronometri; });
  // Every operator's stopwatches: for supervisors only.
  registry.registerWindow(QStringLiteral("Amministrazione_Cronometri"), []() -> QWidget * {
    // The factory yields nullptr when the supervisor check fails, so no window is built.
    return Admin::richiediSupervisore() ? new Amministrazione_Cronometri : nullptr;
  });
  registry.registerWindow(QStringLiteral("RapportiniSettimana"), [] { return new RapportiniSettimana; });
  registry.registerWindow(QStringLiteral("Rapportini_In_Giornata"),
                          [] { return new Rapportini_In_Giornata; });
}
