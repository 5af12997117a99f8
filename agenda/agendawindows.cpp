/*
 * Registers each agenda window under its name with a factory, so WindowRegistry creates a window
 * when it is first opened by that name; the meeting, check and room-availability windows are
 * registered through their own functions at the end.
 */
#include "agendawindows.h"

#include <QDateTime>

#include "agenda.h"
#include "agendastampa.h"
#include "attivita.h"
#include "attivitacallcenter.h"
#include "attivitalistapopup.h"
#include "attivitastampa.h"
#include "dal/clock.h"
#include "disponibilitasale.h"
#include "riunioniwindows.h"
#include "ui/windowregistry.h"
#include "ui/windowsteps.h"
#include "verificawindows.h"

void registerAgendaWindows() {
  using namespace WindowSteps;
  WindowRegistry &registry = WindowRegistry::instance();
  // The menu entry plans for today and puts the full layout back; the toolbar button only puts
  // the layout back.
  registry.registerWindow(
      QStringLiteral("Attivita"), [] { return new Attivita; },
      {{WindowOpener::menuEntry(QStringLiteral("ListaAttività")),
        show(set("extData_Pianificata", [] { return QDateTime(Clock::today(), QTime(0, 0)); }),
             set("extOra_Pianificata", QDateTime(QDate(1899, 12, 30), QTime(0, 0))),
             call("Restore_Object_Position"))},
       {WindowOpener::toolbarButton(QStringLiteral("attività")),
        showNormal(call("Restore_Object_Position"))}});
  registry.registerWindow(QStringLiteral("Attivita_call_center"), [] { return new Attivita_call_center; });
  registry.registerWindow(QStringLiteral("Agenda"), [] { return new Agenda; });
  // The list popup is registered with Kind::TopLevel; the other windows here use the default kind.
  registry.registerWindow(
      QStringLiteral("Attivita_Lista_PopUp"), [] { return new Attivita_Lista_PopUp; },
      WindowRegistry::Kind::TopLevel);
  registry.registerWindow(QStringLiteral("Agenda_Stampa"), [] { return new Agenda_Stampa; });
  registry.registerWindow(QStringLiteral("Attivita_Stampa"), [] { return new Attivita_Stampa; });
  registerVerificaWindows();
  registerRiunioniWindows();
  registerDisponibilitaSaleWindows();
}
