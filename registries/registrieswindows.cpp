/*
 * Binds each window name to a factory that returns a new instance of its form, so the window
 * registry can build a form when it is asked for it by name. Most windows take the default kind.
 * The two synchronisation-wait windows are registered as top-level. Forfait also gets an opener:
 * its menu entry, with steps that move the window to the top and then show it.
 */
#include "registrieswindows.h"

#include "attesasincronizzazione.h"
#include "clienti.h"
#include "codiciiva.h"
#include "contatti.h"
#include "costifissi.h"
#include "dipendenti.h"
#include "divisioni.h"
#include "elenchivalori.h"
#include "forfait.h"
#include "rapportinivoci.h"
#include "registrodescrizione.h"
#include "studio.h"
#include "ui/windowregistry.h"
#include "ui/windowsteps.h"

void registerRegistriesWindows() {
  WindowRegistry &registry = WindowRegistry::instance();
  // Each factory call builds a fresh form; when to call it is left to the registry.
  registry.registerWindow(QStringLiteral("Studio"), [] { return new Studio; });
  registry.registerWindow(QStringLiteral("Categorie"), [] { return new Categorie; });
  registry.registerWindow(QStringLiteral("Divisioni"), [] { return new Divisioni; });
  registry.registerWindow(QStringLiteral("CostiFissi"), [] { return new CostiFissi; });
  registry.registerWindow(QStringLiteral("CodiciIva"), [] { return new CodiciIva; });
  registry.registerWindow(QStringLiteral("Condizioni_Pagamento"), [] { return new Condizioni_Pagamento; });
  registry.registerWindow(QStringLiteral("Dipendenti"), [] { return new Dipendenti; });
  // The keys match the window names the forms give themselves: Rapportini_Voci, Categorie and
  // Condizioni_Pagamento pass these same strings to their constructors.
  registry.registerWindow(QStringLiteral("Rapportini_Voci"), [] { return new Rapportini_Voci; });
  registry.registerWindow(QStringLiteral("Tipi_Attivita"), [] { return new Tipi_Attivita; });
  registry.registerWindow(QStringLiteral("Clienti_Tipologia"), [] { return new Clienti_Tipologia; });
  registry.registerWindow(QStringLiteral("Tipi_Documento"), [] { return new Tipi_Documento; });
  registry.registerWindow(
      QStringLiteral("Attesa_Sincronizzazione"), [] { return new Attesa_Sincronizzazione; },
      WindowRegistry::Kind::TopLevel);
  registry.registerWindow(
      QStringLiteral("Attesa_Sincronizzazione_Contatti"), [] { return new Attesa_Sincronizzazione_Contatti; },
      WindowRegistry::Kind::TopLevel);
  registry.registerWindow(QStringLiteral("Clienti"), [] { return new Clienti; });
  registry.registerWindow(QStringLiteral("Contatti"), [] { return new Contatti; });
  registry.registerWindow(QStringLiteral("dettaglio_contatti"), [] { return new dettaglio_contatti; });
  registry.registerWindow(
      QStringLiteral("Forfait"), [] { return new Forfait; },
      {{WindowOpener::menuEntry(QStringLiteral("InserimentoForfait")), WindowSteps::moveToTopThenShow()}});
}
