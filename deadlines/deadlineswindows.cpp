/*
 * Registers the factory of each deadlines window with WindowRegistry under the name by which other
 * code opens it. For example, "Scadenze_PopUp" is opened by the double click on the analysis grid.
 * A name cannot be opened until it has been registered here. Two windows are registered as
 * TopLevel, and the rest use the registry's default kind.
 */
#include "deadlineswindows.h"

#include "analisiscadenze.h"
#include "attivitaricorrenti.h"
#include "generazioneautomatica.h"
#include "gestionescadenze.h"
#include "insiemeclienti.h"
#include "scadenzeeliminazione.h"
#include "scadenzepopup.h"
#include "scadenzeritardo.h"
#include "scadenzestampa.h"
#include "tabelle.h"
#include "ui/windowregistry.h"

void registerDeadlinesWindows() {
  WindowRegistry &registry = WindowRegistry::instance();
  registry.registerWindow(QStringLiteral("Dati_StatCliente"), [] { return new Dati_StatCliente; });
  registry.registerWindow(QStringLiteral("Tipi_Scadenze"), [] { return new Tipi_Scadenze; });
  registry.registerWindow(QStringLiteral("Gestione_Scadenze"), [] { return new Gestione_Scadenze; });
  registry.registerWindow(QStringLiteral("Analisi_Scadenze"), [] { return new Analisi_Scadenze; });
  registry.registerWindow(QStringLiteral("Scadenze_PopUp"), [] { return new Scadenze_PopUp; });
  // Registered as TopLevel, this window is not adopted into the frame the way a Child window is.
  // The activity window shows it modally.
  registry.registerWindow(
      QStringLiteral("Attivita_Ricorrenti"), [] { return new Attivita_Ricorrenti; },
      WindowRegistry::Kind::TopLevel);
  registry.registerWindow(
      QStringLiteral("Definizione_Insieme_Clienti"), [] { return new Definizione_Insieme_Clienti; },
      WindowRegistry::Kind::TopLevel);
  registry.registerWindow(QStringLiteral("Scadenze_Generazione_Automatica"),
                          [] { return new Scadenze_Generazione_Automatica; });
  registry.registerWindow(QStringLiteral("Scadenze_Eliminazione"), [] { return new Scadenze_Eliminazione; });
  registry.registerWindow(QStringLiteral("Scadenze_Stampa"), [] { return new Scadenze_Stampa; });
  registry.registerWindow(QStringLiteral("Scadenze_Ritardo"), [] { return new Scadenze_Ritardo; });
}
