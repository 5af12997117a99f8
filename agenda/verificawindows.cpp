/*
 * Registers the reassignment and verification windows. Each factory calls
 * Admin::richiediSupervisore at opening and returns null instead of a window when that refuses.
 */
#include "verificawindows.h"

#include "admin/passwordpolicy.h"
#include "attivitaverifica.h"
#include "riassegnazioneattivita.h"
#include "ui/windowregistry.h"

void registerVerificaWindows() {
  WindowRegistry &registry = WindowRegistry::instance();
  // Moving and verifying other people's work: for supervisors only.
  registry.registerWindow(QStringLiteral("Riassegnazione_Attivita"), []() -> QWidget * {
    return Admin::richiediSupervisore() ? new Riassegnazione_Attivita : nullptr;
  });
  registry.registerWindow(QStringLiteral("Attivita_Verifica"), []() -> QWidget * {
    return Admin::richiediSupervisore() ? new Attivita_Verifica : nullptr;
  });
}
