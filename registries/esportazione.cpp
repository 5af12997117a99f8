#include "esportazione.h"

#include <QAbstractButton>
#include <QStandardPaths>
#include <QWidget>

#include "dal/clock.h"
#include "ui/msgbox.h"
#include "ui/seams.h"
#include "ui/windowregistry.h"

namespace Esportazione {

QString percorso(Cartella cartella) {
  const bool calendario = cartella == Cartella::Calendario;
  const std::optional<QString> scelta = Ui::settingsStore().read(
      kOrganizzazione, kApplicazione, calendario ? kValoreCalendario : kValoreRubrica);
  if (scelta && !scelta->trimmed().isEmpty()) return *scelta;
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
         (calendario ? QStringLiteral("/calendario") : QStringLiteral("/rubrica"));
}

bool CartellaRaggiungibile(Cartella cartella) {
  if (Groupware::Vdir(percorso(cartella)).ensureReachable()) return true;
  Ui::MsgBox(QStringLiteral("La cartella di esportazione non è disponibile,operazione annullata"),
             Ui::Buttons::Ok, QStringLiteral("Errore \"Esportazione\""), Ui::Icon::Critical);
  return false;
}

bool AddAppointment(const Groupware::Appointment &appuntamento) {
  return Groupware::writeAppointment(Groupware::Vdir(percorso(Cartella::Calendario)), appuntamento,
                                     Clock::now());
}

bool AddContact(const Groupware::Contact &contatto) {
  return Groupware::writeContact(Groupware::Vdir(percorso(Cartella::Rubrica)), contatto);
}

bool DeleteContact(qint32 clientiId) {
  return Groupware::removeContact(Groupware::Vdir(percorso(Cartella::Rubrica)), clientiId);
}

void DisabilitaSincronizzaAgenda() {
  QWidget *agenda = WindowRegistry::instance().existing(QStringLiteral("Agenda"));
  if (!agenda) return;
  if (auto *sincronizza = agenda->findChild<QAbstractButton *>(QStringLiteral("Sincronizza")))
    sincronizza->setEnabled(false);
}

}  // namespace Esportazione
