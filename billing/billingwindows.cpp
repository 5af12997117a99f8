/*
 * Registers the billing windows by name: the invoicing wizard, which the mnParcellazione menu
 * entry opens by calling its Emetti_Fattura, then the balance and client fee windows, and last,
 * through their own functions, the progressive windows and the draft and invoice lists.
 */
#include "billingwindows.h"

#include "billing/bilancio.h"
#include "billing/bozzefatture.h"
#include "billing/parcellecliente.h"
#include "billing/progressivi.h"
#include "billing/wizardparcellazione.h"
#include "ui/windowregistry.h"
#include "ui/windowsteps.h"

void registerBillingWindows() {
  using namespace WindowSteps;
  // The menu entry opens the wizard for a new document; the wizard shows itself.
  WindowRegistry::instance().registerWindow(
      QStringLiteral("Wizard_Parcellazione"), [] { return new Wizard_Parcellazione; },
      {{WindowOpener::menuEntry(QStringLiteral("mnParcellazione")), open(call("Emetti_Fattura"))}});
  WindowRegistry::instance().registerWindow(QStringLiteral("Bilancio"), [] { return new Bilancio; });
  WindowRegistry::instance().registerWindow(QStringLiteral("Parcelle_Cliente"),
                                            [] { return new Parcelle_Cliente; });
  registerProgressiviWindows();
  registerBozzeFattureWindows();
}
